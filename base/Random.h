#pragma once

#include "base/SecretBytes.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <span>

namespace plivok {

/// Bytes from the operating system's secure source, through the library's generator. Any thread may
/// call it. A generator that cannot deliver throws CryptoError rather than hand back weak bytes.
class Random {
public:
    static void fill(std::span<std::uint8_t> out);
    [[nodiscard]] static QByteArray bytes(qsizetype count);
    [[nodiscard]] static SecretBytes secret(qsizetype count);

    template <std::size_t N>
    [[nodiscard]] static std::array<std::uint8_t, N> array()
    {
        std::array<std::uint8_t, N> out;
        fill(out);
        return out;
    }
};

} // namespace plivok
