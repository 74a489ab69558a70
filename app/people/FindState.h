#pragma once

#include "base/Listeners.h"
#include "kit/identity/DeviceCard.h"
#include "kit/people/Person.h"

#include <QString>
#include <QStringView>

#include <exception>
#include <optional>

namespace plivok {

/// What the last search by @name gave, and whether one runs. Observers hear only real changes.
/// Main thread.
class FindState {
public:
    /// The most characters an @name may have, and so the most the field keeps.
    static constexpr qsizetype maxTyped = 20;

    struct Result {
        enum class Case {
            card,          ///< a card to show among the people nearby
            notSamePerson, ///< the @name belonged to `was` before
            message,       ///< a text for the owner
        };

        Case which = Case::message;
        std::optional<DeviceCard> card;
        std::optional<Person> was;
        QString text;

        [[nodiscard]] static Result found(DeviceCard card) { return {Case::card, std::move(card), {}, {}}; }
        [[nodiscard]] static Result changedOwner(DeviceCard card, Person was)
        {
            return {Case::notSamePerson, std::move(card), std::move(was), {}};
        }
        [[nodiscard]] static Result message(QString text) { return {Case::message, {}, {}, std::move(text)}; }

        friend bool operator==(const Result&, const Result&) = default;
    };

    Listeners<> changed;

    [[nodiscard]] const std::optional<Result>& result() const { return result_; }
    [[nodiscard]] bool searching() const { return searching_; }
    void setResult(std::optional<Result> result);
    void setSearching(bool searching);
    /// The card of a `card` result.
    [[nodiscard]] std::optional<DeviceCard> foundCard() const;

    /// What the owner is told when the directory could not be asked or refused.
    [[nodiscard]] static QString errorText(const std::exception_ptr& error);
    /// Typed text as the field keeps it: lower case, only the characters an @name can hold, at most
    /// twenty of them.
    [[nodiscard]] static QString cleaned(QStringView typed);

    [[nodiscard]] static QString noSuchName();
    [[nodiscard]] static QString chooseOwnName();

private:
    std::optional<Result> result_;
    bool searching_ = false;
};

} // namespace plivok
