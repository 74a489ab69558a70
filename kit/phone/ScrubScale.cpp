/*
 * Picks a mark spacing to suit the length of a span, then converts between spans, mark counts,
 * mark indices and seconds for that spacing.
 */
#include "kit/phone/ScrubScale.h"

#include "base/Checked.h"
#include "kit/phone/ScrubError.h"

#include <cmath>

namespace plivok {

namespace {

struct Choice {
    double below; ///< the span this choice is for, exclusive
    double unit;
    int middle;
    int major;
};

// Must stay in ascending order, since the first row whose limit lies above the span wins: a span
// of exactly 3 takes the 0.2 row.
constexpr Choice choices[] = {
    {3, 0.1, 5, 10}, {8, 0.2, 0, 5}, {24, 0.5, 2, 10}, {180, 1, 5, 10}, {900, 5, 2, 6}, {2700, 15, 2, 4},
};

/// Keeps a span that is an exact multiple of the unit from gaining a mark through float error.
constexpr double slack = 0.000001;

} // namespace

// A span of 2700 or more, or not a number, matches no row and keeps one-minute marks, every fifth
// major.
ScrubScale::ScrubScale(double span) : unit_(60), middle_(0), major_(5)
{
    for (const Choice& choice : choices) {
        if (span < choice.below) {
            unit_ = choice.unit;
            middle_ = choice.middle;
            major_ = choice.major;
            return;
        }
    }
}

ScrubScale::ScrubScale(double unit, int middle, int major) : unit_(unit), middle_(middle), major_(major < 2 ? 1 : major)
{
    if (unit == 0)
        throw ScrubError{ScrubError::Case::badUnit};
}

std::int64_t ScrubScale::markCount(double span) const
{
    // A started unit counts in full: with unit 0.5, a span of 1 needs 2 and a span of 1.2 needs 3.
    const double units = span / unit_ - slack;
    if (!std::isfinite(units) || units <= 0)
        return 0;
    try {
        return roundTo<std::int64_t>(units, Rounding::up);
    } catch (const ArithmeticError&) {
        throw ScrubError{ScrubError::Case::tooManyMarks};
    }
}

ScrubScale::Mark ScrubScale::mark(std::int64_t index) const
{
    // Major goes first because an index may be a multiple of both, as 10 is with 5 and 10.
    if (index % major_ == 0)
        return Mark::major;
    if (middle_ > 0 && index % middle_ == 0)
        return Mark::middle;
    return Mark::minor;
}

double ScrubScale::time(std::int64_t index) const
{
    const double t = double(index) * unit_;
    return isFine() ? std::round(t * 10) / 10 : t;
}

} // namespace plivok
