#pragma once

#include "base/Clock.h"
#include "kit/identity/DeviceCard.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace plivok {

/// How a person is shown everywhere: by the proven @name with the display name under it, or by the
/// display name with the key's mark beside it, so two people of one name can be told apart.
struct PersonLabel {
    QString title;
    /// Only beside a display name.
    std::optional<QString> mark;
    std::optional<QString> subtitle;
    /// One upper-cased character for the avatar: the name's first, or "?".
    QString letter;

    /// The label of a card's sender known only by the card's proof: a proof that does not hold only
    /// makes it plainer, and an @name the card merely claims never shows.
    [[nodiscard]] static PersonLabel of(const DeviceCard& card, std::span<const QByteArray> keys, WallTime now);

    /// The first character of the trimmed name, upper-cased; "?" for a name of nothing but blanks.
    [[nodiscard]] static QString avatarLetter(QStringView name);

    friend bool operator==(const PersonLabel&, const PersonLabel&) = default;
};

} // namespace plivok
