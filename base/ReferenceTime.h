#pragma once

#include "base/UnixTime.h"

#include <compare>

namespace plivok {

/// An instant as seconds since 2001-01-01 00:00:00 UTC, fractions allowed: the date form of the local
/// link's records and of files written with other platforms' default coders. In JSON a plain number.
struct ReferenceTime {
    /// 2001-01-01 00:00:00 UTC in seconds since 1970.
    static constexpr double unixOffset = 978'307'200;

    double seconds = 0;

    [[nodiscard]] static ReferenceTime from(WallTime wall) { return from(UnixTime::from(wall)); }
    [[nodiscard]] static constexpr ReferenceTime from(UnixTime unix) { return {unix.seconds - unixOffset}; }
    [[nodiscard]] constexpr UnixTime unix() const { return {seconds + unixOffset}; }
    /// ArithmeticError when the instant lies beyond what WallTime can hold.
    [[nodiscard]] WallTime wall() const { return unix().wall(); }

    friend auto operator<=>(const ReferenceTime&, const ReferenceTime&) = default;
};

} // namespace plivok
