/*
 * Reads recipients from the postbox at each call and keeps no copy, so an answer reflects the
 * state at that moment. The three lists come from SendTargets; the other methods look up a given
 * target among them or among the contacts.
 */
#include "app/send/OutboxTargets.h"

namespace plivok {

std::vector<SendTarget> OutboxTargets::own() const
{
    const auto cards = postbox_.ownCards();
    return SendTargets::own(cards, postbox_.ownKey());
}

std::vector<SendTarget> OutboxTargets::people() const
{
    const auto people = postbox_.people();
    return SendTargets::people(people);
}

std::vector<SendTarget> OutboxTargets::agents() const
{
    const auto entries = postbox_.agents();
    std::vector<SendTarget> kept;
    for (auto& target : SendTargets::agents(entries))
        if (!postbox_.agentGone(target.id))
            kept.push_back(std::move(target));
    return kept;
}

std::optional<Person> OutboxTargets::contact(const SendTarget& target, const std::vector<Person>& people) const
{
    for (const Person& person : people)
        if (person.id() == target.id)
            return person;
    return std::nullopt;
}

std::optional<PersonLabel> OutboxTargets::personLabel(const SendTarget& target) const
{
    if (!target.isPerson)
        return std::nullopt;
    if (const auto person = contact(target, postbox_.people()))
        return person->label(clock_.now());
    const auto keys = postbox_.trustedNameKeys();
    return PersonLabel::of(target.card, keys, clock_.now());
}

bool OutboxTargets::isWaiting(const SendTarget& target) const
{
    if (!target.isPerson)
        return false;
    // One reading serves both the lookup and the list of ready people, so the two cannot disagree.
    // A person absent from the contacts is not waiting.
    const auto everyone = postbox_.people();
    const auto person = contact(target, everyone);
    if (!person)
        return false;
    const auto ready = SendTargets::people(everyone);
    return std::ranges::none_of(ready, [&](const SendTarget& t) { return t.id == person->id(); });
}

SendTarget OutboxTargets::current(const SendTarget& target) const
{
    // Matches by public key, not by id, and returns the first hit in the order own, people,
    // agents. Comparing isPerson keeps a device or agent from standing in for a person with the
    // same key.
    for (const auto& group : {own(), people(), agents()})
        for (const auto& candidate : group)
            if (candidate.card.pub == target.card.pub && candidate.isPerson == target.isPerson)
                return candidate;
    return target;
}

} // namespace plivok
