#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>

namespace plivok {

/// The key of one parcel or web share. Every object key and the description's key come from it.
struct ShareKey {
    static constexpr std::size_t size = 32;

    std::array<std::uint8_t, size> raw{};

    /// Nothing unless `bytes` holds exactly 32 bytes.
    [[nodiscard]] static std::optional<ShareKey> from(QByteArrayView bytes);
    /// A fresh key from the system's secure random source.
    [[nodiscard]] static ShareKey random();

    [[nodiscard]] QByteArrayView view() const { return {raw.data(), qsizetype(raw.size())}; }

    friend bool operator==(const ShareKey&, const ShareKey&) = default;
};

} // namespace plivok
