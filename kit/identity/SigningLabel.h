#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <string_view>

namespace plivok {

/// The labels under which identities sign and hash. Each statement has its own, so a signature made for
/// one purpose never counts for another.
namespace SigningLabel {
inline constexpr std::string_view person = "plivok v1 person";
inline constexpr std::string_view device = "plivok v1 device";
inline constexpr std::string_view moved = "plivok v1 moved";
inline constexpr std::string_view name = "plivok v1 name";
inline constexpr std::string_view renew = "plivok v1 renew";
inline constexpr std::string_view release = "plivok v1 release";
inline constexpr std::string_view find = "plivok v1 find";
inline constexpr std::string_view keyMark = "plivok v1 znak";
inline constexpr std::string_view safetyNumber = "plivok v1 numer";
inline constexpr std::string_view contact = "plivok v1 contact";
inline constexpr std::string_view sync = "plivok sync v1";
inline constexpr std::string_view account = "plivok account v1";
inline constexpr std::string_view session = "plivok session v1";
} // namespace SigningLabel

/// The bytes signed or hashed under a label: the label, one zero byte, then the payload as it is.
[[nodiscard]] inline QByteArray labelledMessage(std::string_view label, QByteArrayView payload)
{
    QByteArray message;
    message.reserve(qsizetype(label.size()) + 1 + payload.size());
    message.append(label.data(), qsizetype(label.size()));
    message.append('\0');
    message.append(payload);
    return message;
}

} // namespace plivok
