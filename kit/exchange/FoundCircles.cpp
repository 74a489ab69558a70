/*
 * Compares cards by the person or device they stand for, and warnings by what they say, so that
 * one person fills one place in a list and a confirmed warning is recognised again.
 */
#include "kit/exchange/FoundCircles.h"

namespace plivok {

namespace {

// A card without a proven person still gets an identity, its device key, so two unproven devices
// never count as one.
Key32 identity(const DeviceCard& card, std::span<const QByteArray> keys, WallTime now)
{
    if (const auto proven = card.provenPerson(keys, now))
        return proven->person;
    return card.pub;
}

} // namespace

std::vector<FoundPerson> FoundCircles::merging(std::vector<FoundPerson> list, const std::optional<FoundPerson>& person,
                                               std::span<const QByteArray> trustedKeys, WallTime now)
{
    if (!person)
        return list;
    const Key32 key = identity(person->card, trustedKeys, now);
    for (FoundPerson& entry : list) {
        // Both cards are judged with the same keys and time. A second phone proven to belong to
        // Ola thus takes over the entry of her first, at its position.
        if (identity(entry.card, trustedKeys, now) == key) {
            entry = *person;
            return list;
        }
    }
    list.push_back(*person);
    return list;
}

bool FoundCircles::matchesSeenWarning(const std::optional<Person::Warning>& stored, const Person::Warning& seen)
{
    using Case = Person::Warning::Case;
    if (!stored)
        return false;
    if (stored->which == Case::notSamePerson)
        return seen.which == Case::notSamePerson && seen.handle == stored->handle && seen.name == stored->name;
    // The kind seen is ignored here: a stored look-alike warning for "Ola" is covered by a seen
    // `notSamePerson` for "Ola", whatever its handle.
    return seen.name == stored->name;
}

} // namespace plivok
