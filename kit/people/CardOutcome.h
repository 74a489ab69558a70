#pragma once

#include "kit/people/Person.h"

#include <QString>

#include <optional>
#include <utility>

namespace plivok {

/// What taking in one device card did to the people list. Every case but `ignored` carries the entry
/// as it is after the change.
struct CardOutcome {
    enum class Case { asking, added, updated, renewed, lookalike, notSamePerson, numberChanged, ignored };

    Case which = Case::ignored;
    std::optional<Person> person;
    /// lookalike: the listed name the new entry resembles.
    QString like;
    /// notSamePerson: the listed entry whose @name the card claimed.
    std::optional<Person> was;

    [[nodiscard]] static CardOutcome ignored() { return {}; }
    [[nodiscard]] static CardOutcome of(Case which, Person person) { return {which, std::move(person), {}, {}}; }
    [[nodiscard]] static CardOutcome lookalike(Person person, QString like)
    {
        return {Case::lookalike, std::move(person), std::move(like), {}};
    }
    [[nodiscard]] static CardOutcome notSamePerson(Person person, Person was)
    {
        return {Case::notSamePerson, std::move(person), {}, std::move(was)};
    }

    friend bool operator==(const CardOutcome&, const CardOutcome&) = default;
};

/// Why a card cannot be used at all: it is the owner's own, or it cannot take parcels.
enum class PersonCardProblem { mine, cannotReceive };

} // namespace plivok
