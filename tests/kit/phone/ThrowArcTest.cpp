/*
 * Checks the motion of a thrown item as a function of time, and the short damped thump that goes
 * with it. Distance and speed fix the flight's duration and its slopes at both ends. A pose then
 * follows from the time alone: flight, an invisible hold, the spring back and finally rest. The
 * still variant replaces movement with fading.
 */
#include "kit/phone/ThrowArc.h"
#include "kit/phone/Thump.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// Offsets run to hundreds of points, so they get a wider tolerance than the other values.
void expectPose(const ThrowArc::Pose& got, const ThrowArc::Pose& want)
{
    EXPECT_NEAR(got.offset, want.offset, 1e-9);
    EXPECT_NEAR(got.scale, want.scale, 1e-12);
    EXPECT_NEAR(got.tilt, want.tilt, 1e-12);
    EXPECT_NEAR(got.opacity, want.opacity, 1e-12);
    EXPECT_NEAR(got.near, want.near, 1e-12);
    EXPECT_NEAR(got.far, want.far, 1e-12);
}

} // namespace

TEST(ThrowArc, DerivesItsTimingFromDistanceAndSpeed)
{
    struct Case {
        double startScale, distance, endScale, speed;
        double duration, launch, arrival;
    };
    const Case cases[] = {
        {1, 600, 0.3, 2000, 0.42, 1.4, 0.7}, // 1.6 × 600 ÷ 2000 = 0.48 is cut to 0.42
        {1, 100, 0.3, 3000, 0.24, 2, 0.7},   // 0.0533 raised to 0.24; 3000 × 0.24 ÷ 100 = 7.2 cut to 2
        {1, 1000, 0.5, 500, 0.42, 0.3, 1},   // 500 × 0.42 ÷ 1000 = 0.21 raised to 0.3; 1.7 cut to 1
    };
    for (const auto& c : cases) {
        // The arguments are the starting offset, start scale, distance, end scale, speed and the
        // still flag.
        const ThrowArc arc(0, c.startScale, c.distance, c.endScale, c.speed, false);
        EXPECT_DOUBLE_EQ(arc.duration(), c.duration) << c.distance;
        EXPECT_DOUBLE_EQ(arc.launchSlope(), c.launch) << c.distance;
        EXPECT_DOUBLE_EQ(arc.arrivalSlope(), c.arrival) << c.distance;
    }

    // Out-of-range input is held, not refused. The start scale rises from 0.01 to 0.05 and the end
    // scale may not exceed it. A distance of 0 becomes 1, which keeps divisions by it defined.
    const ThrowArc bounded(0, 0.01, 0, 2, 100, false);
    EXPECT_EQ(bounded.startScale(), 0.05);
    EXPECT_EQ(bounded.endScale(), 0.05);
    EXPECT_EQ(bounded.distance(), 1.0);
    EXPECT_EQ(bounded.speed(), 500.0);

    // A still throw ignores distance and speed in its timing: 0.12 + 0.2 = 0.32 for the comeback,
    // and 0.2 more for the end.
    const ThrowArc still(-20, 1, 600, 0.3, 2000, true);
    EXPECT_EQ(still.duration(), 0.12);
    EXPECT_EQ(still.launchSlope(), 1.0);
    EXPECT_EQ(still.arrivalSlope(), 1.0);
    EXPECT_DOUBLE_EQ(still.comeback(), 0.32);
    EXPECT_DOUBLE_EQ(still.end(), 0.52);
    EXPECT_EQ(still.force(), 0.0);
}

TEST(ThrowArc, SpeedAndForce)
{
    // Strength is held to 0…1 and maps to 1300 + 1500 × strength, so 0.5 gives 2050. Without a
    // strength the speed is 1825, as for 0.35.
    EXPECT_EQ(ThrowArc::speed(std::nullopt), 1825.0);
    EXPECT_EQ(ThrowArc::speed(-1), 1300.0);
    EXPECT_EQ(ThrowArc::speed(0.5), 2050.0);
    EXPECT_EQ(ThrowArc::speed(2), 2800.0);
    EXPECT_DOUBLE_EQ(ThrowArc(0, 1, 600, 0.3, 2000, false).force(), 1.0);
    EXPECT_DOUBLE_EQ(ThrowArc(0, 1, 600, 0.3, 500, false).force(), 0.6);
    EXPECT_DOUBLE_EQ(ThrowArc(0, 1, 600, 0.3, 3600, false).force(), 1.4);
}

TEST(ThrowArc, FliesHoldsAndSpringsBack)
{
    const ThrowArc arc(0, 1, 600, 0.3, 2000, false);
    const double d = arc.duration();
    EXPECT_DOUBLE_EQ(arc.landing(), 0.42);
    EXPECT_DOUBLE_EQ(arc.comeback(), 0.74);
    EXPECT_DOUBLE_EQ(arc.end(), 1.64);

    // r(0.5) = 0.5 + 1.4 × 0.125 − 0.7 × 0.125 = 0.5875, so the item has risen 352.5 points.
    EXPECT_NEAR(arc.pose(d / 2).offset, -352.5, 1e-9);
    expectPose(arc.pose(-1), {0, 1, 0, 1, 0, 0});
    expectPose(arc.pose(0), {0, 1, 0, 1, 0, 0});
    // Poses inside the flight, written out in Python from the Hermite curve, the smoothstep and m = 2000 ÷ 2200.
    expectPose(arc.pose(0.1), {-183.80304502753484, 0.7855631141345427, 6.069529482393171, 1, 0.13104665927894346,
                               0.2620933185578869});
    expectPose(arc.pose(0.4), {-579.7214123744735, 0.3236583522297809, 8, 0.3519999999999992, 0.06079999999999986,
                               0.12159999999999972});
    // The item is fully transparent from landing until the comeback, which hides its jump from
    // −600 to 70.
    expectPose(arc.pose(d), {-600, 0.3, 8, 0, 0, 0});
    expectPose(arc.pose(d + 0.3), {-600, 0.3, 8, 0, 0, 0});
    expectPose(arc.pose(d + 0.32), {70, 0.94, 0, 0, 0, 0});
    // The spring-back, from the spring's step response in Python (period 0.5 s, damping ratio 0.84).
    expectPose(arc.pose(d + 0.37), {60.291622104079195, 0.948321466767932, 0, 0.4166666666666667, 0, 0});
    expectPose(arc.pose(d + 0.62), {2.713552829624277, 0.9976740975746078, 0, 1, 0, 0});
    // d + 1.22 is the end, 1.64. From there on the pose is exactly the rest pose, not merely close
    // to it.
    EXPECT_EQ(arc.pose(d + 1.22), ThrowArc::rest);
    EXPECT_EQ(arc.pose(100), ThrowArc::rest);
}

TEST(ThrowArc, RisesAtItsSlopes)
{
    const ThrowArc arc(0, 1, 600, 0.3, 2000, false);
    const double d = arc.duration();
    // Velocity is slope × distance ÷ duration: 1.4 × 600 ÷ 0.42 = 2000, so the item leaves at the
    // speed of the throw.
    EXPECT_NEAR(arc.velocity(0), 1.4 * 600 / 0.42, 1e-9);
    EXPECT_NEAR(arc.velocity(d), 0.7 * 600 / 0.42, 1e-9);
    EXPECT_NEAR(arc.velocity(0.2), 1416.9096209912536, 1e-9); // r′ from Python
    // Velocity belongs to the flight alone and drops to 0 right after landing.
    EXPECT_EQ(arc.velocity(d + 1e-9), 0.0);
    EXPECT_EQ(arc.velocity(-0.01), 0.0);
    EXPECT_EQ(ThrowArc(0, 1, 600, 0.3, 2000, true).velocity(0.05), 0.0);
}

TEST(ThrowArc, AStillThrowFadesInPlace)
{
    const ThrowArc still(-20, 0.8, 600, 0.3, 2000, true);
    expectPose(still.pose(0), {-20, 0.8, 0, 1, 0, 0});
    // A quarter of the 0.12 s fade has passed, leaving 0.75. Offset and scale stay as they were.
    expectPose(still.pose(0.03), {-20, 0.8, 0, 0.75, 0, 0});
    expectPose(still.pose(0.12), {-20, 0.8, 0, 0, 0, 0});
    // 0.05 s into a fade-in of 0.2 s gives 0.25, already in the resting place.
    expectPose(still.pose(0.37), {0, 1, 0, 0.25, 0, 0});
    EXPECT_EQ(still.pose(0.52), ThrowArc::rest);
}

TEST(Thump, PeaksAtOneAndStops)
{
    // The thump is 0 at its start, before it and once it has run out. In between it swings below 0
    // too.
    EXPECT_EQ(Thump::value(0), 0.0);
    EXPECT_EQ(Thump::value(0.9), 0.0);
    EXPECT_EQ(Thump::value(2), 0.0);
    EXPECT_EQ(Thump::value(-0.1), 0.0);
    // The first peak lies at atan(ω_d ÷ ζω) ÷ ω_d; values from the same formula in Python.
    EXPECT_NEAR(Thump::value(0.05983809153296387), 1.0, 1e-12);
    EXPECT_NEAR(Thump::value(0.1), 0.7322105167253805, 1e-12);
    EXPECT_NEAR(Thump::value(0.2), -0.1968515838381226, 1e-12);
}
