#pragma once

#include "base/UnixTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace plivok {

/// When a received request stops waiting: never later than its whole time after arrival, and a late one
/// still gets a little time, though no more than a short grace past its sender's own deadline.
namespace AskClock {

inline constexpr double arrivalFloor = 20;
inline constexpr double lateGrace = 50;

[[nodiscard]] inline UnixTime deadline(std::int64_t ttl, UnixTime arrived, std::optional<double> age,
                                       std::optional<UnixTime> sent)
{
    const double t = double(std::clamp<std::int64_t>(ttl, 60, 900));
    const double cap = arrived.seconds + t;
    if (age) {
        const double late = std::isnan(*age) ? 0 : std::max(*age, 0.0);
        const double due = arrived.seconds + (t - late);
        const double floor = std::min(due + lateGrace, arrived.seconds + arrivalFloor);
        return UnixTime{std::min(cap, std::max(due, floor))};
    }
    const double base = (sent ? *sent : arrived).seconds;
    return UnixTime{std::min(cap, std::max(arrived.seconds + arrivalFloor, base + t))};
}

} // namespace AskClock

} // namespace plivok
