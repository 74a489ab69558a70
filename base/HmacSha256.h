#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace plivok {

/// HMAC with SHA-256 (RFC 2104). Keys of any length, the empty one included.
class HmacSha256 {
public:
    static constexpr qsizetype size = 32;
    using Code = std::array<std::uint8_t, size>;

    [[nodiscard]] static Code code(QByteArrayView key, QByteArrayView message);
    /// True only for the full 32-byte code, compared in constant time; a shortened code never passes.
    [[nodiscard]] static bool verify(QByteArrayView key, QByteArrayView message, QByteArrayView code);
};

} // namespace plivok
