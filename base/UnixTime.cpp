/*
 * Converts between clock ticks and a double of seconds, handling whole seconds apart from the
 * fraction in both directions.
 */
#include "base/UnixTime.h"

#include "base/Checked.h"

namespace plivok {

// Whole seconds and the fraction go separately: a count of nanoseconds since 1970 has more digits than
// a double holds.
UnixTime UnixTime::from(WallTime wall)
{
    const auto since = wall.time_since_epoch();
    // Flooring keeps the fraction from going negative: -1.25 s splits into -2 and 0.75.
    const auto whole = std::chrono::floor<std::chrono::seconds>(since);
    const auto fraction = std::chrono::duration<double>(since - whole);
    return {double(whole.count()) + fraction.count()};
}

WallTime UnixTime::wall() const
{
    using Tick = WallTime::duration;
    const auto whole = roundTo<std::int64_t>(seconds, Rounding::down);
    const auto fraction = std::chrono::duration<double>(seconds - double(whole));
    const auto wholeTicks = std::chrono::duration_cast<Tick>(std::chrono::seconds{1}).count();
    // Large values could overflow 64 bits when scaled to ticks, hence the checked arithmetic. A
    // fraction that rounds up to a full second simply carries into the sum.
    const auto ticks = checkedAdd(checkedMul(whole, std::int64_t{wholeTicks}),
                                  std::int64_t{std::chrono::round<Tick>(fraction).count()});
    return WallTime{Tick{ticks}};
}

std::int64_t UnixTime::truncatedSeconds() const
{
    // -1.5 gives -1 here, while floorSeconds gives -2.
    return roundTo<std::int64_t>(seconds, Rounding::towardZero);
}

std::int64_t UnixTime::floorSeconds() const
{
    return roundTo<std::int64_t>(seconds, Rounding::down);
}

std::int64_t UnixTime::ceilSeconds() const
{
    return roundTo<std::int64_t>(seconds, Rounding::up);
}

} // namespace plivok
