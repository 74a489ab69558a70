/*
 * Tests small rules for received parcels at the values where their answers change: which ids are
 * remembered, which dates are too old, how long to wait before another try and how much disk space
 * is enough. The tests share no state, and one asks the real file system for its free space.
 */
#include "kit/parcels/ParcelAge.h"
#include "kit/parcels/ReceiveError.h"
#include "kit/parcels/ReceivedParcel.h"
#include "kit/parcels/Recent.h"
#include "kit/parcels/Timing.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace std::chrono_literals;

TEST(Recent, ForgetsTheOldestAndNeverRefreshes)
{
    Recent recent{3};
    // The second "a" leaves the order a, b, c as it was, so "d" pushes out "a".
    for (const char* id : {"a", "b", "c", "a", "d"})
        recent.insert(id);
    EXPECT_FALSE(recent.contains("a")) << "a second insert must not make it newer";
    for (const char* id : {"b", "c", "d"})
        EXPECT_TRUE(recent.contains(id)) << id;
    EXPECT_EQ(recent.size(), 3);

    Recent thousand{1000};
    for (int i = 0; i <= 1000; ++i)
        thousand.insert(QString::number(i));
    EXPECT_FALSE(thousand.contains("0"));
    EXPECT_TRUE(thousand.contains("1"));
}

TEST(ParcelAge, FourteenDaysExactlyStillPass)
{
    const UnixTime now{2'000'000'000};
    // 14 days are 1,209,600 seconds. A missing date and one in the future both count as not too
    // old.
    const std::pair<std::optional<std::int64_t>, bool> cases[] = {
        {std::nullopt, false},
        {2'000'000'000 - 1'209'600, false},
        {2'000'000'000 - 1'209'601, true},
        {2'000'000'000 + 100, false},
    };
    for (const auto& [sent, old] : cases)
        EXPECT_EQ(ParcelAge::isTooOld(sent, now), old) << sent.value_or(-1);

    // The gap between the two times and the third argument may each reach the fourth, 10, but not
    // pass it.
    EXPECT_TRUE(ParcelAge::isClose(UnixTime{100}, UnixTime{110}, 5, 10));
    EXPECT_FALSE(ParcelAge::isClose(UnixTime{100}, UnixTime{111}, 5, 10));
    EXPECT_FALSE(ParcelAge::isClose(UnixTime{100}, UnixTime{100}, 11, 10));
    EXPECT_FALSE(ParcelAge::isClose(std::nullopt, UnixTime{100}, 0, 10));
}

TEST(ReceivedParcel, OnlyALinkParcelHasALinkOrigin)
{
    ReceivedParcel parcel;
    parcel.signature = QStringLiteral("Ola");
    EXPECT_FALSE(parcel.linkOrigin());
    parcel.viaLink = true;
    EXPECT_EQ(parcel.linkOrigin(), ParcelFrom::link(QStringLiteral("Ola")));
}

TEST(Timing, BackoffsDoubleUpToTheirCaps)
{
    // Below 1, n counts as 1. The short wait is 2 to the power n seconds, so 6 gives 64, cut to
    // 60. The long one is 3,600 doubled n - 1 times, so 6 gives 115,200, cut to 86,400. A million
    // has to reach the caps without overflowing.
    const std::tuple<int, Duration, Duration> cases[] = {
        {-1, 2s, 3600s},  {0, 2s, 3600s},   {1, 2s, 3600s},    {2, 4s, 7200s},           {3, 8s, 14400s},
        {5, 32s, 57600s}, {6, 60s, 86400s}, {70, 60s, 86400s}, {1'000'000, 60s, 86400s},
    };
    for (const auto& [n, quick, rest] : cases) {
        EXPECT_EQ(Timing::backoff(n), quick) << n;
        EXPECT_EQ(Timing::longBackoff(n), rest) << n;
    }
}

TEST(ReceiveSpace, NeedsEveryObjectTheLargestAgainAndTheReserve)
{
    const std::vector<std::int64_t> sizes{10, 30, 20};
    // The sizes add up to 60, the largest again makes 90, and the reserve is 100,000,000. Unknown
    // free space passes.
    EXPECT_NO_THROW(ReceiveSpace::check(100'000'090, sizes));
    EXPECT_THROW(ReceiveSpace::check(100'000'089, sizes), ReceiveError);
    EXPECT_NO_THROW(ReceiveSpace::check(100'000'000, {}));
    EXPECT_THROW(ReceiveSpace::check(99'999'999, {}), ReceiveError);
    EXPECT_NO_THROW(ReceiveSpace::check(std::nullopt, sizes));

    // Three halves of the largest value do not fit the type, so a plain sum would overflow; the
    // answer still has to be a refusal.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max() / 2;
    const std::vector<std::int64_t> overflowing{huge, huge, huge};
    EXPECT_THROW(ReceiveSpace::check(std::numeric_limits<std::int64_t>::max(), overflowing), ReceiveError);
}

TEST(ReceiveSpace, MeasuresAFolderNotYetMadeOnItsNearestAncestor)
{
    const auto folder = test::freshFolder();
    const auto free = ReceiveSpace::volumeFree(folder);
    ASSERT_TRUE(free);
    const auto deeper = ReceiveSpace::volumeFree(folder / "a" / "b" / "c");
    ASSERT_TRUE(deeper);
    // Other programs may write between the two readings, hence the 64 MiB of tolerance.
    EXPECT_NEAR(double(*deeper), double(*free), 64.0 * 1024 * 1024);
    EXPECT_TRUE(ReceiveSpace::volumeFree("/"));
}

} // namespace
} // namespace plivok
