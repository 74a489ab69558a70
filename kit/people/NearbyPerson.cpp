/*
 * Turns a nearby card's state into the warning and the question that go with it; only lookalike
 * and notSamePerson have either, and the other states give nullopt, so callers need no case check
 * of their own.
 */
#include "kit/people/NearbyPerson.h"

#include "base/Strings.h"

namespace plivok {

std::optional<Person::Warning> NearbyPerson::State::warning() const
{
    switch (which) {
    case Case::lookalike:
        return Person::Warning::lookalike(name);
    case Case::notSamePerson:
        return Person::Warning::notSamePerson(handle, name);
    default:
        return std::nullopt;
    }
}

std::optional<QString> NearbyPerson::State::question() const
{
    switch (which) {
    case Case::lookalike:
        return tx("To nie %@ z Twojej listy. Dodać?", name);
    case Case::notSamePerson:
        return tx("To już nie ta sama osoba. Dodać?");
    default:
        return std::nullopt;
    }
}

} // namespace plivok
