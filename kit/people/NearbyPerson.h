#pragma once

#include "kit/people/Person.h"

#include <QString>

#include <optional>
#include <utility>

namespace plivok {

/// A card met nearby, as the people list judges it.
struct NearbyPerson {
    struct State {
        enum class Case { lookalike, notSamePerson, stranger, waiting, asking, added };

        Case which = Case::stranger;
        /// notSamePerson only: the @name, without "@".
        QString handle;
        /// lookalike and notSamePerson: the listed person's name.
        QString name;

        [[nodiscard]] static State of(Case which) { return {which, {}, {}}; }
        [[nodiscard]] static State lookalike(QString name) { return {Case::lookalike, {}, std::move(name)}; }
        [[nodiscard]] static State notSamePerson(QString handle, QString name)
        {
            return {Case::notSamePerson, std::move(handle), std::move(name)};
        }

        /// The warning the state carries, for the two cases that carry one.
        [[nodiscard]] std::optional<Person::Warning> warning() const;
        /// The question shown under such a card.
        [[nodiscard]] std::optional<QString> question() const;

        friend bool operator==(const State&, const State&) = default;
    };

    /// The proven person key, else the card's device key.
    Key32 key{};
    State state;

    friend bool operator==(const NearbyPerson&, const NearbyPerson&) = default;
};

} // namespace plivok
