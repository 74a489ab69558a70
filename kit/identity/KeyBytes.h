#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace plivok {

/// A raw 32-byte public key, of either curve.
using Key32 = std::array<std::uint8_t, 32>;

[[nodiscard]] inline QByteArrayView bytesOf(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())};
}

/// The key when `bytes` are exactly 32 bytes long.
[[nodiscard]] inline std::optional<Key32> key32(QByteArrayView bytes)
{
    if (bytes.size() != 32)
        return std::nullopt;
    Key32 key;
    for (qsizetype i = 0; i < 32; ++i)
        key[std::size_t(i)] = std::uint8_t(bytes[i]);
    return key;
}

/// Appends a signed 64-bit integer, big-endian.
inline void appendBigEndian(QByteArray& out, std::int64_t value)
{
    const auto bits = std::uint64_t(value);
    for (int shift = 56; shift >= 0; shift -= 8)
        out.append(char(std::uint8_t(bits >> shift)));
}

/// Eight bytes read as a big-endian unsigned integer.
[[nodiscard]] inline std::uint64_t readBigEndian(QByteArrayView eight)
{
    std::uint64_t value = 0;
    for (qsizetype i = 0; i < 8; ++i)
        value = (value << 8) | std::uint8_t(eight[i]);
    return value;
}

} // namespace plivok
