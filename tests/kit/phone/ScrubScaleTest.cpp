/*
 * Checks a ruler for scrubbing through time: a span picks the scale, an index names a mark and
 * gives its time, and a span gives a mark count. A scale holds the time between marks and two
 * steps, counted in marks, at which middle and major marks fall.
 */
#include "kit/phone/ScrubScale.h"
#include "kit/phone/ScrubError.h"

#include <gtest/gtest.h>

#include <limits>

using namespace plivok;
using Mark = ScrubScale::Mark;

TEST(ScrubScale, ChoosesMarksBySpan)
{
    // A threshold already belongs to the coarser scale: 2.99 gives tenths and 3 gives fifths. A
    // negative span gets the finest scale, NaN the coarsest.
    const std::pair<double, ScrubScale> cases[] = {
        {2.99, {0.1, 5, 10}}, {3, {0.2, 0, 5}},   {8, {0.5, 2, 10}},
        {179, {1, 5, 10}},    {180, {5, 2, 6}},   {1000, {15, 2, 4}},
        {2700, {60, 0, 5}},   {-1, {0.1, 5, 10}}, {std::numeric_limits<double>::quiet_NaN(), {60, 0, 5}},
    };
    for (const auto& [span, scale] : cases)
        EXPECT_EQ(ScrubScale(span), scale) << span;
}

TEST(ScrubScale, NamesEachMark)
{
    const ScrubScale quarters(15, 2, 4);
    EXPECT_EQ(quarters.mark(4), Mark::major);
    EXPECT_EQ(quarters.mark(2), Mark::middle);
    EXPECT_EQ(quarters.mark(3), Mark::minor);
    EXPECT_EQ(quarters.mark(-4), Mark::major);
    EXPECT_EQ(quarters.mark(-2), Mark::middle);
    EXPECT_EQ(quarters.mark(0), Mark::major);
    // The lowest 64-bit integer has no positive counterpart, so taking its absolute value would
    // overflow. It is a multiple of 4, hence major.
    EXPECT_EQ(quarters.mark(std::numeric_limits<std::int64_t>::min()), Mark::major);

    const ScrubScale fifths(0.2, 0, 5);
    // A middle step of 0 means no middle marks, so it must not serve as a divisor.
    for (int i = -10; i <= 10; ++i)
        EXPECT_NE(fifths.mark(i), Mark::middle) << i;
    // A major step below 1 becomes 1, which keeps the remainder defined.
    EXPECT_EQ(ScrubScale(1, 5, 0).major(), 1);
    EXPECT_EQ(ScrubScale(1, 5, -7).major(), 1);
    EXPECT_EQ(ScrubScale(1, 5, 1).mark(3), Mark::major);
}

TEST(ScrubScale, TimesOfFineMarksAreExactTenths)
{
    // The comparison is exact, and 3 × 0.1 in doubles is 0.30000000000000004, so a plain product
    // would fail here.
    EXPECT_EQ(ScrubScale(0.1, 5, 10).time(3), 0.3);
    EXPECT_EQ(ScrubScale(0.1, 5, 10).time(-7), -0.7);
    EXPECT_EQ(ScrubScale(0.2, 0, 5).time(7), 1.4);
    EXPECT_EQ(ScrubScale(5, 2, 6).time(3), 15.0);
    EXPECT_TRUE(ScrubScale(0.5, 2, 10).isFine());
    EXPECT_FALSE(ScrubScale(1, 5, 10).isFine());
}

TEST(ScrubScale, CountsMarksForASpan)
{
    const ScrubScale tenths(0.1, 5, 10);
    EXPECT_EQ(tenths.markCount(3), 30);
    EXPECT_EQ(tenths.markCount(3.05), 31);
    EXPECT_EQ(ScrubScale(0.2, 0, 5).markCount(3), 15);
    EXPECT_EQ(tenths.markCount(0), 0);
    EXPECT_EQ(tenths.markCount(-3), 0);
    EXPECT_EQ(tenths.markCount(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(tenths.markCount(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ScrubScale(1, 0, 1).markCount(1e18), 1000000000000000000);
    // The quotient is finite but does not fit 64 bits, so it throws, where infinity counted as 0.
    EXPECT_THROW((void)tenths.markCount(1e300), ScrubError);
}

TEST(ScrubScale, RefusesOnlyAUnitOfZero)
{
    for (const double unit : {0.0, -0.0}) {
        try {
            (void)ScrubScale(unit, 5, 10);
            ADD_FAILURE() << unit;
        } catch (const ScrubError& error) {
            EXPECT_EQ(error.which(), ScrubError::Case::badUnit);
        }
    }
    // Any other unit is the caller's to choose: marks then count and stand as for any unit.
    const ScrubScale backward(-0.5, 2, 4);
    EXPECT_EQ(backward.time(3), -1.5);
    EXPECT_EQ(backward.markCount(3), 0); // 3 ÷ −0.5 is below 0
    EXPECT_EQ(backward.markCount(-3), 6);
    EXPECT_EQ(backward.mark(4), Mark::major);
    const ScrubScale endless(std::numeric_limits<double>::infinity(), 0, 5);
    EXPECT_EQ(endless.markCount(1000), 0);
    EXPECT_FALSE(endless.isFine());
    EXPECT_EQ(ScrubScale(std::numeric_limits<double>::quiet_NaN(), 0, 5).markCount(10), 0);
}
