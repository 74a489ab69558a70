/*
 * Takes received cards into the list. Both forms of admit lead to intake, which lets place work on
 * the live list and puts a copy back if two entries would come to share an id. place looks for the
 * card's person key, pending key, device and former key, and ends in a refresh, a merge, a held
 * card, a new entry or a refusal. refreshIfNewer keeps older cards from overwriting newer data,
 * and holdPending parks cards of a changed key until confirmNumber takes them up.
 */
#include "kit/people/People.h"
#include "kit/people/PeopleRules.h"

#include <algorithm>

namespace plivok {

using namespace PeopleRules;

namespace {

bool pinnedDevice(const Person& entry, const Key32& pub)
{
    return entry.pin && std::ranges::find(entry.pin->devices, pub) != entry.pin->devices.end();
}

} // namespace

bool People::proofHolds(const DeviceCard& card, const std::optional<ProvenPerson>& proven, WallTime now)
{
    // A verified proof can still fail on its birth: if the tolerance were 60 and now 1000, a birth
    // at 1060 passes and one at 1061 does not.
    if (proven)
        return !bornAfter(proven->born, now, birthTolerance);
    // A proof that fails is refused; a card without any proof may pass.
    return !card.who;
}

CardOutcome People::admit(const DeviceCard& card, WallTime now, Keys keys, const Blocked& blocked)
{
    return intake(card, now, keys, &blocked);
}

CardOutcome People::admit(const DeviceCard& card, WallTime now, Keys keys)
{
    return intake(card, now, keys, nullptr);
}

CardOutcome People::intake(const DeviceCard& card, WallTime now, Keys keys, const Blocked* blocked)
{
    // Every action on an entry names it by its id: a card whose device key is a listed person key, or
    // whose person key is a listed device key, must not make a second entry under that id.
    const std::size_t shared = sharedIds(list);
    People before = *this;
    CardOutcome outcome = place(card, now, keys, blocked);
    // Only a rise in the count undoes the change, so a list that already holds a shared id can
    // still take cards.
    if (outcome.which != CardOutcome::Case::ignored && sharedIds(list) > shared) {
        *this = std::move(before);
        return CardOutcome::ignored();
    }
    return outcome;
}

CardOutcome People::place(const DeviceCard& card, WallTime now, Keys keys, const Blocked* blocked)
{
    const std::optional<ProvenPerson> proven = card.provenPerson(keys, now);
    if (!proofHolds(card, proven, now))
        return CardOutcome::ignored();
    const auto firstIndex = [&](auto&& test) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (test(list[i]))
                return i;
        return std::nullopt;
    };
    // Both a null pointer and an empty function mean that no key is blocked.
    const auto isBlocked = [&](const Key32& person) { return blocked && *blocked && (*blocked)(person); };

    std::optional<std::size_t> device = firstIndex([&](const Person& entry) { return entry.hasDevice(card.pub); });

    if (proven) {
        const auto key =
            firstIndex([&](const Person& entry) { return entry.pin && entry.pin->person == proven->person; });
        if (key) {
            if (!device) {
                const auto moved = movedFromIndex(proven, now);
                if (moved && *moved != *key)
                    return CardOutcome::ignored(); // both the old and the new key are pinned
                return refreshIfNewer(*key, card, *proven, now);
            }
            if (*device == *key)
                return refreshIfNewer(*key, card, *proven, now);
            // The device points to one entry and the person key to another. A device pinned under
            // a different key refuses the card; otherwise both entries are taken as one contact. A
            // true pinnedDevice also guarantees that other.pin is set.
            const Person& other = list[*device];
            if (pinnedDevice(other, card.pub) && other.pin->person != proven->person)
                return CardOutcome::ignored();
            // The merge stays only when the card is then taken.
            People copy = *this;
            // The key's entry survives, and its index may shift: device at 0 and key at 2 give 1,
            // which refreshIfNewer must use.
            const std::size_t merged = copy.merge(*device, *key);
            CardOutcome outcome = copy.refreshIfNewer(merged, card, *proven, now);
            if (outcome.which != CardOutcome::Case::ignored)
                *this = std::move(copy);
            return outcome;
        }
        const auto pending =
            firstIndex([&](const Person& entry) { return entry.pin && entry.pin->pendingKey == proven->person; });
        // A key still waiting for confirmation changes nothing yet: its further cards are held at
        // the same entry, unless their device is pinned to another one.
        if (pending) {
            if (device && *device != *pending && pinnedDevice(list[*device], card.pub))
                return CardOutcome::ignored();
            return holdPending(card, *pending);
        }
    }

    if (!device) {
        device = movedFromIndex(proven, now);
        if (!device) {
            // Blocking is asked just before a new entry would be made, here and in the asking
            // branch below. A key that is already pinned or pending was handled above without it.
            if (proven && isBlocked(proven->person))
                return CardOutcome::ignored();
            return addNew(card, proven, now);
        }
    }

    Person& entry = list[*device];
    // An unpinned entry has no key to defend, so a card for its device is taken; with a proof,
    // refresh gives the entry its first pin.
    if (!entry.pin) {
        if (!proven)
            return refreshUnproven(*device, card, now);
        return refresh(*device, card, *proven, now);
    }
    // A pinned contact is never changed by a card without a valid proof.
    if (!proven)
        return CardOutcome::ignored();
    // A move is taken without confirmation only while the old key is young: the age is counted
    // from the birth of the pinned key, not of the new one. With a window of 600 and a birth at
    // 1000, it holds up to 1600.
    if (proven->movedFrom == entry.pin->person && bornWithin(entry.pin->born, now, moveWindow))
        return refresh(*device, card, *proven, now);

    // Another person key for a device of a pinned entry.
    if (entry.state == Person::State::asking) {
        if (isBlocked(proven->person))
            return CardOutcome::ignored();
        // The erase invalidates the reference entry and the index in device, so neither may be
        // used from here on.
        list.erase(list.begin() + std::ptrdiff_t(*device));
        return addNew(card, proven, now);
    }
    // A second new key replaces the first pending one, and the cards held for the first are
    // dropped, so that confirmNumber does not find cards of two keys together.
    if (entry.pin->pendingKey != proven->person) {
        entry.pin->pendingKey = proven->person;
        entry.pin->pendingCards.clear();
    }
    return holdPending(card, *device);
}

CardOutcome People::refreshIfNewer(std::size_t at, const DeviceCard& card, const ProvenPerson& proven, WallTime now)
{
    const Person& entry = list[at];
    if (!entry.pin)
        return CardOutcome::ignored();
    const Pin& pin = *entry.pin;
    const auto take = [&] { return refresh(at, card, proven, now); };

    if (proven.signedCard && proven.card) {
        // No signed card has been pinned yet, so the first one is taken without comparing births.
        if (pin.seq <= 0)
            return take();
        if (proven.born != pin.born)
            return CardOutcome::ignored();
        // With pin.seq at 5, a card at 6 is taken and one at 4 ignored. One at 5 is taken only if
        // its signed bytes equal the stored ones, as when the same person card arrives from
        // another device.
        if (proven.card->seq > pin.seq)
            return take();
        if (proven.card->seq < pin.seq)
            return CardOutcome::ignored();
        if (pin.signedCard && pin.signedCard->bytes == proven.signedCard->bytes)
            return take();
        return CardOutcome::ignored();
    }

    // A short proof: taken for a device the person is known to have.
    if (proven.born != pin.born)
        return CardOutcome::ignored();
    if (entry.hasDevice(card.pub))
        return take();
    // For a device the entry does not know, the stored signed card decides by its device list.
    // Without a stored card that verifies there is no list to check against, and the card is
    // taken.
    const std::optional<PersonCard> stored = pin.signedCard ? pin.signedCard->verified() : std::nullopt;
    if (!stored)
        return take();
    if (std::ranges::any_of(stored->devices, [&](const auto& device) { return device.pub == card.pub; }))
        return take();
    return CardOutcome::ignored();
}

std::optional<std::size_t> People::movedFromIndex(const std::optional<ProvenPerson>& proven, WallTime now) const
{
    if (!proven || !proven->movedFrom)
        return std::nullopt;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& pin = list[i].pin;
        if (pin && pin->person == *proven->movedFrom && bornWithin(pin->born, now, moveWindow))
            return i;
    }
    return std::nullopt;
}

CardOutcome People::holdPending(const DeviceCard& card, std::size_t at)
{
    Person& entry = list[at];
    if (!entry.pin)
        return CardOutcome::ignored();
    auto& held = entry.pin->pendingCards;
    // One card is held per device, and a later one overwrites it in place, which keeps the order:
    // confirmNumber checks the front card first. When the list is full, a further device's card is
    // not kept, yet the outcome is still numberChanged.
    if (const auto same = std::ranges::find_if(held, [&](const DeviceCard& item) { return item.pub == card.pub; });
        same != held.end())
        *same = card;
    else if (held.size() < Pin::maxPendingCards)
        held.push_back(card);
    return CardOutcome::of(CardOutcome::Case::numberChanged, entry);
}

} // namespace plivok
