/*
 * Checks how a fling picks one of several named targets by comparing directions from an origin.
 * Upward is negative y, and straight ahead competes with the targets.
 */
#include "kit/phone/ThrowAim.h"

#include <gtest/gtest.h>

using namespace plivok;

TEST(ThrowAim, ChoosesAnAimOnlyWhenTheFlingClearlyPointsAtIt)
{
    // The target lies at 45°, the direction of the fling (60, −60).
    const ThrowAim::Aim aims[] = {{"right", 100, -100}};
    const QPointF origin{0, 0};
    const QPointF ahead{0, -100};
    const std::pair<QPointF, std::optional<QString>> cases[] = {
        {{60, -60}, "right"},
        {{10, -60}, std::nullopt}, // nearer straight ahead
        {{10, -15}, std::nullopt}, // too short
        {{60, 60}, std::nullopt},  // downward
    };
    for (const auto& [fling, chosen] : cases)
        EXPECT_EQ(ThrowAim::choose(aims, fling, origin, ahead), chosen) << fling.x() << "," << fling.y();
}

TEST(ThrowAim, PassesOverAimsBelowOrStraightAhead)
{
    const QPointF origin{0, 0};
    const QPointF ahead{0, -100};
    const ThrowAim::Aim below[] = {{"below", 100, 10}, {"ahead", 0, -300}};
    EXPECT_EQ(ThrowAim::choose(below, {60, -60}, origin, ahead), std::nullopt);

    // Of two candidates the nearer in angle wins, and the earlier one on a tie.
    const ThrowAim::Aim two[] = {{"wide", 200, -100}, {"near", 100, -100}, {"same", 50, -50}};
    // "near" and "same" both lie exactly along the fling, while "wide", though listed first, is
    // about 18° off.
    EXPECT_EQ(ThrowAim::choose(two, {60, -60}, origin, ahead), "near");
}
