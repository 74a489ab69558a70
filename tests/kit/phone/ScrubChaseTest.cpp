#include "kit/phone/ScrubChase.h"

#include <gtest/gtest.h>

using namespace plivok;
using Next = ScrubChase::Next;

TEST(ScrubChase, KeepsOneSeekInFlightAndLearnsItsCost)
{
    ScrubChase chase;
    // 1 × 0.08 is below 0.25: an exact seek.
    EXPECT_EQ(chase.scrub(10, 1), Next::seekTo({10, 0}));
    EXPECT_TRUE(chase.isFlying());
    EXPECT_EQ(chase.scrub(11, 40), Next::none());
    EXPECT_EQ(chase.settle(), Next::linger());
    // 0.08 + 0.3 × (0.2 − 0.08) = 0.116; then the waiting speed: τ = min(40 × 0.116, 2) = 2, and the exact
    // frame at 10 is 1 s from 11, within τ ÷ 2, so the shown frame stays.
    EXPECT_EQ(chase.landed(10, 0.2), Next::linger());
    EXPECT_DOUBLE_EQ(chase.costAhead, 0.116);
    EXPECT_EQ(chase.costBack, 0.08);
    EXPECT_FALSE(chase.isCaughtUp());
    EXPECT_EQ(chase.settle(), Next::seekTo({11, 0}));
    EXPECT_FALSE(chase.flyingBack);

    // Back from 11 to 10.5: the backward cost learns, held to 0.5 s at most.
    EXPECT_EQ(chase.landed(std::nullopt, 0.05), Next::none());
    EXPECT_TRUE(chase.isCaughtUp());
    EXPECT_DOUBLE_EQ(chase.costAhead, 0.116 + 0.3 * (0.05 - 0.116));
    EXPECT_EQ(chase.scrub(10.5, 1), Next::seekTo({10.5, 0}));
    EXPECT_TRUE(chase.flyingBack);
    EXPECT_EQ(chase.landed(10.5, 9), Next::none());
    EXPECT_DOUBLE_EQ(chase.costBack, 0.08 + 0.3 * (0.5 - 0.08));
}

TEST(ScrubChase, FastScrubsAcceptANearbyFrame)
{
    ScrubChase chase;
    chase.reset(0);
    // 10 × 0.08 = 0.8 s of tolerance.
    EXPECT_EQ(chase.scrub(0.3, 10), Next::linger());
    EXPECT_EQ(chase.scrub(1, 10), Next::seekTo({1, 0.8}));
    // Landing within half a frame of the target counts as exact; a seek with a tolerance teaches nothing.
    EXPECT_EQ(chase.landed(1.01, 0.4), Next::none());
    EXPECT_EQ(chase.shown, (ScrubChase::Shown{1.01, true}));
    EXPECT_EQ(chase.costAhead, 0.08);
    EXPECT_EQ(chase.scrub(3, 10), Next::seekTo({3, 0.8}));
    EXPECT_EQ(chase.landed(2.7, 0.4), Next::linger());
    EXPECT_EQ(chase.shown, (ScrubChase::Shown{2.7, false}));
    // A frame that is not exact is never taken for the latest position, however near.
    EXPECT_EQ(chase.settle(), Next::seekTo({3, 0}));
    EXPECT_TRUE(chase.flyingBack == false);
    EXPECT_EQ(chase.scrub(3, 100), Next::none()); // while flying
    EXPECT_EQ(chase.waiting, 100.0);
    // Exact landing on 3, then the waiting scrub: the shown frame is the latest one.
    EXPECT_EQ(chase.landed(std::nullopt, 0.1), Next::none());
    EXPECT_TRUE(chase.isCaughtUp());
}

TEST(ScrubChase, IdlesWithoutAnythingToChase)
{
    ScrubChase chase;
    EXPECT_EQ(chase.landed(10, 0.2), Next::none());
    EXPECT_EQ(chase.settle(), Next::linger());
    EXPECT_TRUE(chase.isCaughtUp());

    chase.reset(5);
    EXPECT_EQ(chase.scrub(5.01, 1), Next::none()); // within half a frame of the exact frame shown
    EXPECT_EQ(chase.settle(), Next::linger());

    // A reset keeps a seek in flight and the learned costs.
    EXPECT_EQ(chase.scrub(8, 1), Next::seekTo({8, 0}));
    chase.reset(std::nullopt);
    EXPECT_TRUE(chase.isFlying());
    EXPECT_EQ(chase.latest, std::nullopt);
    EXPECT_EQ(chase.landed(8, 0.1), Next::none());
    EXPECT_EQ(chase.shown, (ScrubChase::Shown{8, true}));
}
