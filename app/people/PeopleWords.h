#pragma once

#include "base/Clock.h"
#include "kit/exchange/FoundCircles.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/people/Person.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <span>

namespace plivok {

/// Everything the people screens say of one person, as the rows, circles and the number panel draw it.
/// The rows pick their look by `layout`; what is hidden until a click is given here too, so QML only
/// chooses between texts.
class PeopleWords {
public:
    /// Names of a person row's values.
    [[nodiscard]] static QStringList rowRoles();
    [[nodiscard]] static QStringList circleRoles();

    /// What a row names its entry by when the owner acts on it: the pinned person key, or the device
    /// key of an entry without a pin, with which of the two it is. Unlike the id, never another entry's.
    [[nodiscard]] static QString entryKey(const Person& person);
    /// A listed person: "request" (asks to exchange), "warned", "changed" (a new person key waits to
    /// be checked) or "plain", with its texts and its number.
    [[nodiscard]] static QVariantMap row(const Person& person, const std::optional<Key32>& mine, bool busy,
                                         WallTime now);
    /// A card met nearby or found, in its state, and how often the own card has landed on it.
    [[nodiscard]] static QVariantMap circle(const FoundPerson& person, bool busy, int landed,
                                            std::span<const QByteArray> keys, WallTime now);
    /// A found card whose @name another listed person had: the row that offers adding it as new.
    [[nodiscard]] static QVariantMap foundChanged(const DeviceCard& card, const Person& was, bool busy,
                                                  std::span<const QByteArray> keys, WallTime now);

    /// The state of a circle in words, for screen readers.
    [[nodiscard]] static QString circleStatus(const NearbyPerson::State& state);
    /// The six groups of a number as two lines of three; empty lines without groups.
    [[nodiscard]] static std::pair<QString, QString> numberLines(const std::optional<QStringList>& groups);
    /// "Sprawdzone" with the day and short month of the check, in the interface's language.
    [[nodiscard]] static QString checkedText(WallTime checked);
    /// What the state is called in the circle's look.
    [[nodiscard]] static QString stateName(NearbyPerson::State::Case state);
};

} // namespace plivok
