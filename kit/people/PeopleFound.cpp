/*
 * Works out what a device card means to the list, and carries out two deliberate steps on it:
 * opening a card and confirming a changed key. match turns a card and its proof into a position, a
 * conflict or nothing; nearbyState reports that and open acts on it. opened runs open and restores
 * a copy of the list if two entries would come to share an id. confirmNumber takes the cards held
 * under a pending key and passes them through refresh, merge and admit.
 */
#include "kit/people/People.h"
#include "kit/people/PeopleRules.h"

#include <algorithm>

namespace plivok {

using namespace PeopleRules;

namespace {

bool isOrWillBe(const Person& entry, const Key32& person)
{
    return entry.pin && (entry.pin->person == person || entry.pin->pendingKey == person);
}

} // namespace

// The person key is looked up before the device key, and the two must agree. If the proven key
// sits at entry 2 and the device at entry 0, personAt is 2, the loop stops at 0, and the result is
// notSamePerson rather than either entry.
People::Match People::match(const DeviceCard& card, const std::optional<ProvenPerson>& proven) const
{
    std::optional<std::size_t> personAt;
    if (proven) {
        for (std::size_t i = 0; i < list.size() && !personAt; ++i)
            if (isOrWillBe(list[i], proven->person))
                personAt = i;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].hasDevice(card.pub))
            continue;
        if (personAt)
            return *personAt == i ? Match{Match::Case::at, i} : Match{Match::Case::notSamePerson, 0};
        // No entry has the proven key here. Without a proof, or with an unpinned entry, there is
        // no key to contradict, so the device alone identifies the entry.
        if (!proven || !list[i].pin)
            return {Match::Case::at, i};
        return {Match::Case::notSamePerson, 0};
    }
    if (personAt)
        return {Match::Case::at, *personAt};
    return {};
}

People::FoundOutcome People::found(const DeviceCard& card, const std::optional<Key32>& myPerson, WallTime now,
                                   Keys keys)
{
    FoundOutcome stranger{FoundOutcome::Case::stranger, std::nullopt, card};
    const std::optional<ProvenPerson> proven = card.provenPerson(keys, now);
    if (!proven || bornAfter(proven->born, now, birthTolerance))
        return stranger;
    // An empty myPerson equals no key, so without a key of our own the card goes on to the list.
    if (myPerson == proven->person)
        return {FoundOutcome::Case::mine, std::nullopt, std::nullopt};
    for (const Person& entry : list)
        if (isOrWillBe(entry, proven->person))
            return {FoundOutcome::Case::known, entry, std::nullopt};
    // No entry pins or awaits this key at this point, so a holder returned for its handle is a
    // conflict and not a known contact.
    if (proven->handle) {
        if (const auto holder = handOver(*proven->handle, now))
            return {FoundOutcome::Case::notSamePerson, list[*holder], card};
    }
    return stranger;
}

std::optional<NearbyPerson> People::nearbyState(const DeviceCard& card, WallTime now, Keys keys) const
{
    const std::optional<ProvenPerson> proven = card.provenPerson(keys, now);
    if (!proofHolds(card, proven, now))
        return std::nullopt;
    NearbyPerson nearby;
    // proofHolds lets a card without any proof pass, and then the device key stands in for the
    // person key, here and in the clash check below.
    nearby.key = proven ? proven->person : card.pub;
    using State = NearbyPerson::State;
    const Match where = match(card, proven);
    switch (where.which) {
    case Match::Case::at: {
        const Person& entry = list[where.index];
        // A stored warning outranks the state: even an added contact is shown with its warning.
        if (entry.warning) {
            nearby.state = entry.warning->which == Person::Warning::Case::notSamePerson
                               ? State::notSamePerson(entry.warning->handle, entry.warning->name)
                               : State::lookalike(entry.warning->name);
            return nearby;
        }
        switch (entry.state) {
        case Person::State::waiting:
            nearby.state = State::of(State::Case::waiting);
            break;
        case Person::State::asking:
            nearby.state = State::of(State::Case::asking);
            break;
        case Person::State::added:
            nearby.state = State::of(State::Case::added);
            break;
        }
        return nearby;
    }
    case Match::Case::notSamePerson:
        return std::nullopt;
    case Match::Case::none:
        break;
    }
    const QString name = proven && proven->card ? proven->card->name : card.name;
    if (markClash(name, nearby.key))
        return std::nullopt;
    if (auto title = lookalikeTitle(name, proven ? proven->handle : std::nullopt, now))
        nearby.state = State::lookalike(std::move(*title));
    else
        nearby.state = State::of(State::Case::stranger);
    return nearby;
}

std::optional<Grant> People::opened(const DeviceCard& card, QStringView myBox, WallTime now, Keys keys)
{
    // As with a received card: no second entry under an id that is already listed.
    const std::size_t shared = sharedIds(list);
    // A full copy is needed because open may append an entry or edit one in place. The count is
    // compared with the one taken before, so an id that was already shared does not block the
    // call.
    People before = *this;
    std::optional<Grant> given = open(card, myBox, now, keys);
    if (sharedIds(list) > shared) {
        *this = std::move(before);
        return std::nullopt;
    }
    return given;
}

std::optional<Grant> People::open(const DeviceCard& card, QStringView myBox, WallTime now, Keys keys)
{
    const std::optional<ProvenPerson> proven = card.provenPerson(keys, now);
    if (!proofHolds(card, proven, now))
        return std::nullopt;
    const Match where = match(card, proven);
    if (where.which == Match::Case::notSamePerson)
        return std::nullopt;
    if (where.which == Match::Case::at) {
        if (list[where.index].state != Person::State::asking)
            return std::nullopt;
        auto given = grant(where.index, myBox);
        // The state and date change only once a grant exists; without one the entry stays asking
        // and can be opened again.
        if (given) {
            list[where.index].state = Person::State::added;
            list[where.index].since = UnixTime::from(now);
        }
        return given;
    }

    const QString name = proven && proven->card ? proven->card->name : card.name;
    if (markClash(name, proven ? proven->person : card.pub))
        return std::nullopt;
    Person entry;
    entry.card = stored(card, name);
    entry.state = Person::State::waiting;
    entry.since = UnixTime::from(now);
    if (proven) {
        Pin pin = Pin::fresh(proven->person, proven->born);
        pin.signedCard = proven->signedCard;
        pin.handle = proven->handle;
        // Sequence 0 stands for "no signed card yet": refreshIfNewer takes the first signed card
        // for such a pin.
        pin.seq = proven->card ? proven->card->seq : 0;
        entry.pin = std::move(pin);
    }
    if (auto warned = warning(name, proven ? proven->handle : std::nullopt, now))
        entry.warning = warned->warning;
    // The entry has to be in the list before grant runs, because grant finds it by index.
    list.push_back(std::move(entry));
    return grant(list.size() - 1, myBox);
}

void People::sortPendingCards(std::vector<std::pair<DeviceCard, std::int64_t>>& cards)
{
    stableSort(cards, [](const auto& a, const auto& b) { return a.second < b.second; });
}

// Without a pending key this only stamps the check time and returns nothing. With one, the first
// held card must still prove that key; refresh then moves the entry to it, other entries with the
// same key are merged in, and the remaining cards are admitted.
std::optional<CardOutcome> People::confirmNumber(const QString& id, WallTime now, Keys keys)
{
    const auto at = indexOf(id);
    if (!at || !list[*at].pin)
        return std::nullopt;
    Pin& pin = *list[*at].pin;
    if (!pin.pendingKey) {
        pin.checked = UnixTime::from(now);
        return std::nullopt;
    }
    const std::optional<ProvenPerson> first =
        pin.pendingCards.empty() ? std::nullopt : pin.pendingCards.front().provenPerson(keys, now);
    if (!first || first->person != *pin.pendingKey || bornAfter(first->born, now, birthTolerance)) {
        pin.pendingKey.reset();
        pin.pendingCards.clear();
        return std::nullopt;
    }

    // Copied out before refresh, which replaces the whole entry and its pin; nothing may be read
    // through the reference pin after that call.
    const Key32 newKey = *pin.pendingKey;
    const std::vector<DeviceCard> held = pin.pendingCards;
    std::vector<CardOutcome> outcomes{refresh(*at, held.front(), *first, now)};

    std::size_t kept = *at;
    // Each merge erases an entry and shifts the ones behind it, so the scan starts again from the
    // top with the index that merge returns.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i != kept && list[i].pin && list[i].pin->person == newKey) {
                kept = merge(i, kept);
                merged = true;
                break;
            }
        }
    }

    std::vector<std::pair<DeviceCard, std::int64_t>> rest;
    for (std::size_t i = 1; i < held.size(); ++i) {
        const auto proof = held[i].provenPerson(keys, now);
        // Cards without a signed person card count as 0 and come first, and the highest sequence
        // comes last. Cards at 7, none and 5 are admitted as none, 5, 7, so a lower one is not
        // refused for arriving after a higher one.
        rest.emplace_back(held[i], proof && proof->card ? proof->card->seq : 0);
    }
    sortPendingCards(rest);
    for (const auto& [card, seq] : rest)
        outcomes.push_back(admit(card, now, keys));

    // admit may itself merge or erase entries, so kept can be out of date and the entry is found
    // again by its key.
    const auto holder =
        std::ranges::find_if(list, [&](const Person& entry) { return entry.pin && entry.pin->person == newKey; });
    if (holder == list.end())
        return std::nullopt;
    holder->pin->checked = UnixTime::from(now);
    const auto any = [&](CardOutcome::Case which) {
        return std::ranges::any_of(outcomes, [&](const CardOutcome& outcome) { return outcome.which == which; });
    };
    if (any(CardOutcome::Case::added))
        return CardOutcome::of(CardOutcome::Case::added, *holder);
    // The strongest outcome wins: added, then renewed, then updated. An entry in the added state
    // reports renewed even when each card was merely updated.
    if (holder->state == Person::State::added || any(CardOutcome::Case::renewed))
        return CardOutcome::of(CardOutcome::Case::renewed, *holder);
    return CardOutcome::of(CardOutcome::Case::updated, *holder);
}

} // namespace plivok
