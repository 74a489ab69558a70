/*
 * Turns people, agents and device cards into the recipients the owner can pick, and looks one up
 * again by its id. Each function builds new values, so the results do not depend on the input
 * lists staying alive.
 */
#include "kit/parcels/SendTarget.h"

#include "kit/people/Person.h"

#include <algorithm>

namespace plivok {

std::vector<SendTarget> SendTargets::people(std::span<const Person> people)
{
    std::vector<SendTarget> targets;
    for (const Person& person : people) {
        if (person.state != Person::State::added || person.numberChanged() || person.warning)
            continue;
        std::vector<DeviceCard> cards = person.routes();
        // Without routes the person's own card is the target and the route list stays empty, so
        // fallbacks gives nothing. Otherwise the card equals the first route, and fallbacks starts
        // at the second. The card is copied out here because the list is moved away below.
        DeviceCard first = cards.empty() ? person.card : cards.front();
        targets.emplace_back(std::move(first), true, false, person.id(), std::move(cards));
    }
    return targets;
}

std::vector<SendTarget> SendTargets::agents(std::span<const AgentEntry> agents)
{
    std::vector<SendTarget> targets;
    // No id is passed, so the target takes the card's id.
    for (const AgentEntry& agent : agents)
        if (!agent.removed)
            targets.emplace_back(agent.card(), false, true);
    return targets;
}

std::vector<SendTarget> SendTargets::own(std::span<const DeviceCard> cards, const std::optional<Key32>& excluding)
{
    std::vector<SendTarget> targets;
    for (const DeviceCard& card : cards) {
        if (excluding && card.pub == *excluding)
            continue;
        // Devices are told apart by public key, and the first card with a key wins.
        if (std::ranges::any_of(targets, [&](const SendTarget& t) { return t.card.pub == card.pub; }))
            continue;
        targets.emplace_back(card, false, false);
    }
    return targets;
}

std::vector<SendTarget> SendTargets::ownWithoutMacs(std::span<const DeviceCard> cards,
                                                    const std::optional<Key32>& excluding)
{
    std::vector<DeviceCard> kept;
    std::ranges::copy_if(cards, std::back_inserter(kept),
                         [](const DeviceCard& c) { return c.kind != DeviceKind::mac; });
    // Leaving out this device and repeated keys is left to own.
    return own(kept, excluding);
}

std::optional<DeviceCard> SendTargets::firstMac(std::span<const DeviceCard> cards)
{
    const auto found = std::ranges::find(cards, DeviceKind::mac, &DeviceCard::kind);
    return found == cards.end() ? std::nullopt : std::optional{*found};
}

std::optional<SendTarget> SendTargets::find(const std::optional<QString>& id, std::span<const SendTarget> targets)
{
    if (!id)
        return std::nullopt;
    const auto found = std::ranges::find(targets, *id, &SendTarget::id);
    return found == targets.end() ? std::nullopt : std::optional{*found};
}

} // namespace plivok
