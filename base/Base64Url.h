#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>

namespace plivok {

/// Bytes as text. The system writes one form only: the URL-safe alphabet without padding (RFC 4648 §5).
/// The strict readers take exactly that form, so every byte string has one accepted text; the lenient
/// reader is for the few links and replies that also arrive in the standard alphabet or padded.
namespace Base64Url {

[[nodiscard]] QString encode(QByteArrayView bytes);
[[nodiscard]] QString encode(std::span<const std::uint8_t> bytes);

/// Strict: only A–Z, a–z, 0–9, "-" and "_", no padding, unused trailing bits zero. Any length.
[[nodiscard]] std::optional<QByteArray> decode(QStringView text);
/// Strict, and the bytes must number exactly `count`.
[[nodiscard]] std::optional<QByteArray> decode(QStringView text, qsizetype count);

/// Lenient: either alphabet, "=" padding at the end or none, unused trailing bits ignored.
/// Still refuses blanks, line breaks and any other character.
[[nodiscard]] std::optional<QByteArray> decodeLenient(QStringView text);

/// True when `text` holds anything outside the URL-safe alphabet; false for the empty text.
[[nodiscard]] bool hasForeignCharacter(QStringView text);

/// The standard alphabet with "=" padding, as other platforms write bytes by default.
[[nodiscard]] QString encodeStandard(QByteArrayView bytes);
/// Reads the standard padded form only: length a multiple of four, "=" only at the end.
[[nodiscard]] std::optional<QByteArray> decodeStandard(QStringView text);

} // namespace Base64Url

} // namespace plivok
