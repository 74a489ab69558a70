#pragma once

#include "base/Clock.h"

#include <compare>
#include <cstdint>

namespace plivok {

/// An instant as seconds since 1970-01-01 00:00:00 UTC, fractions allowed. In JSON a plain number.
struct UnixTime {
    double seconds = 0;

    [[nodiscard]] static UnixTime from(WallTime wall);
    /// ArithmeticError when the instant lies beyond what WallTime can hold (some 292 years either way).
    [[nodiscard]] WallTime wall() const;

    /// Whole seconds, cut toward zero, toward the past, or up to the next whole second.
    /// ArithmeticError when the value is not finite or does not fit.
    [[nodiscard]] std::int64_t truncatedSeconds() const;
    [[nodiscard]] std::int64_t floorSeconds() const;
    [[nodiscard]] std::int64_t ceilSeconds() const;

    friend auto operator<=>(const UnixTime&, const UnixTime&) = default;
};

} // namespace plivok
