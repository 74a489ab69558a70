/*
 * Feeds TransferPace made-up byte counts and times, so no test waits on a real clock. Each add()
 * takes the running total and a time in seconds, and the tests then read the rate, the stall flag,
 * the kept samples or the time left. The last test checks only the wording of the time left.
 */
#include "kit/model/TransferPace.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plivok;

TEST(TransferPace, NothingIsMeasuredWithinTheFirstSecond)
{
    TransferPace pace;
    // Nothing left to send takes no time, even before there is a sample.
    EXPECT_EQ(pace.secondsLeft(0), 0.0);
    pace.add(0, 10.0);
    // The samples span only 0.9 s, too short for a rate.
    pace.add(500, 10.9);
    EXPECT_EQ(pace.rate(), std::nullopt);
    EXPECT_EQ(pace.secondsLeft(100), std::nullopt);
    EXPECT_EQ(pace.secondsLeft(0), 0.0);
    EXPECT_FALSE(pace.stalled());
}

TEST(TransferPace, MeasuresAndBlendsByTime)
{
    TransferPace pace;
    pace.add(0, 0.0);
    // A span of exactly one second is enough, and the first rate is taken as it is, with nothing
    // to blend with.
    pace.add(1000, 1.0);
    EXPECT_EQ(pace.rate(), 1000.0);
    EXPECT_EQ(pace.secondsLeft(5000), 5.0);

    // Raw rate over the window is now (4000 - 0) / 2 = 2000; weight exp(-1 / 2.5).
    pace.add(4000, 2.0);
    // The new rate gets a weight of about 0.33, so the result is near 1330 and not the raw 2000.
    const double expected = 1000 + (2000 - 1000) * (1 - std::exp(-1 / 2.5));
    EXPECT_DOUBLE_EQ(*pace.rate(), expected);
}

TEST(TransferPace, StallsAtOnceAndRecovers)
{
    TransferPace pace;
    pace.add(0, 0.0);
    pace.add(1000, 1.0);
    pace.add(1000, 7.0); // the window drops to the last two samples: no growth over 6 s
    EXPECT_TRUE(pace.stalled());
    EXPECT_EQ(pace.rate(), std::nullopt);
    EXPECT_EQ(pace.secondsLeft(10), std::nullopt);
    const double before = *pace.smoothed();
    EXPECT_LT(before, 1000.0); // still blending toward nothing

    pace.add(7000, 8.0);
    EXPECT_FALSE(pace.stalled());
    // The sample at 1.0 still opens the window, because the next one, at 7.0, is only a second
    // old. The raw rate is therefore 6000 bytes over 7 s.
    const double raw = (7000.0 - 1000.0) / (8.0 - 1.0);
    EXPECT_DOUBLE_EQ(*pace.rate(), before + (raw - before) * (1 - std::exp(-1 / 2.5)));
}

TEST(TransferPace, GoingBackStartsAfresh)
{
    TransferPace pace;
    pace.add(0, 0.0);
    pace.add(100000, 1.0);
    pace.add(10, 2.0); // a lower count: a new transfer
    EXPECT_EQ(pace.samples().size(), 1u);
    EXPECT_EQ(pace.smoothed(), std::nullopt);
    pace.add(510, 3.0);
    // The count grew by 500 in one second after the restart.
    EXPECT_EQ(pace.rate(), 500.0); // not blended with the old rate

    TransferPace clock;
    clock.add(0, 5.0);
    clock.add(100, 6.0);
    clock.add(200, 4.0); // the clock went back
    EXPECT_EQ(clock.samples(), (std::vector<TransferPace::Sample>{{4.0, 200}}));
}

TEST(TransferPace, KeepsAWindowOfJustOverFiveSeconds)
{
    TransferPace pace;
    for (int i = 0; i <= 100; ++i) {
        const double now = i * 0.5;
        pace.add(std::int64_t(i) * 1000, now);
        // The oldest sample stays until the next one is itself five seconds old, so the span can
        // exceed five seconds by less than one step.
        EXPECT_LT(now - pace.samples().front().time, 5.5) << now;
        EXPECT_GE(pace.samples().size(), std::min<std::size_t>(2, std::size_t(i + 1)));
    }
    // At time 50 the window holds 45.0 to 50.0 in half-second steps.
    EXPECT_EQ(pace.samples().size(), 11u);
}

TEST(TransferPace, WordsTheTimeLeft)
{
    // Below 5 s there is no number. Up to 55 s the time is rounded up to a multiple of five, and
    // beyond that to the nearest minute, so 89 s is one minute and 90 s is two. 3570 s is 59.5
    // minutes, which rounds to a full hour.
    const std::pair<double, const char*> cases[] = {
        {4.9, "jeszcze chwila"}, {5, "jeszcze 5 s"},          {5.1, "jeszcze 10 s"}, {55, "jeszcze 55 s"},
        {55.1, "jeszcze 1 min"}, {89, "jeszcze 1 min"},       {90, "jeszcze 2 min"}, {3569, "jeszcze 59 min"},
        {3570, "jeszcze 1 h"},   {3630, "jeszcze 1 h 1 min"}, {7200, "jeszcze 2 h"}, {-3, "jeszcze chwila"},
        {NAN, "jeszcze chwila"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TransferPace::remainingText(seconds), QString::fromUtf8(text)) << seconds;
    // Infinity cannot be converted to a whole number, so it needs its own path; only the presence
    // of some text is required.
    EXPECT_FALSE(TransferPace::remainingText(INFINITY).isEmpty());
}
