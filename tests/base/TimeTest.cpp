/*
 * Pins how Unix seconds, seconds since 2001 and wall time convert into one another, and how part
 * seconds round.
 */
#include "base/Checked.h"
#include "base/ReferenceTime.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono;

// 2001-01-01T00:00:00Z is 978307200 in Unix seconds (Python: datetime(2001,1,1,tzinfo=utc).timestamp()).
TEST(Time, TheTwoEpochsAreApartByTheReferenceDate)
{
    EXPECT_EQ(ReferenceTime{0}.unix().seconds, 978307200.0);
    EXPECT_EQ(ReferenceTime::from(UnixTime{978307200.5}).seconds, 0.5);
    EXPECT_EQ(ReferenceTime{0}.wall(), sys_days{year{2001} / January / 1});
}

TEST(Time, WallTimeRoundTrips)
{
    const WallTime wall = sys_days{year{2023} / November / 14} + 22h + 13min + 20s + 250ms;
    EXPECT_EQ(UnixTime::from(wall).seconds, 1700000000.25);
    EXPECT_EQ(UnixTime{1700000000.25}.wall(), wall);
    EXPECT_EQ(ReferenceTime::from(wall).wall(), wall);
}

TEST(Time, WholeSeconds)
{
    // Truncation goes towards zero and floor goes down, so a negative fraction tells them apart:
    // -1.5 gives -1 and -2.
    EXPECT_EQ(UnixTime{-1.5}.truncatedSeconds(), -1);
    EXPECT_EQ(UnixTime{-1.5}.floorSeconds(), -2);
    EXPECT_EQ(UnixTime{86400.5}.ceilSeconds(), 86401);
    EXPECT_EQ(UnixTime{86400}.ceilSeconds(), 86400);
    // 1e300 is a finite double far beyond 64-bit integers, so both conversions must throw instead
    // of overflowing.
    EXPECT_THROW((void)UnixTime{1e300}.wall(), ArithmeticError);
    EXPECT_THROW((void)UnixTime{1e300}.floorSeconds(), ArithmeticError);
}
