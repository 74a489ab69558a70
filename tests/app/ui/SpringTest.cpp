#include "app/ui/Spring.h"
#include "app/ui/Look.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

// Expected values come from integrating x'' + 2ζω x' + ω² x = 0 with fourth-order Runge-Kutta at
// 10 µs steps in a few lines of Python, not from the closed form under test.
TEST(Spring, FollowsTheDampedOscillator)
{
    struct Row {
        double response, damping, seconds, value, velocity;
    };
    const Row rows[] = {
        {0.42, 1.0, 0.05, 0.172649601, 5.2963862},  {0.42, 1.0, 0.2, 0.799652596, 2.2463897},
        {0.42, 1.0, 0.4, 0.982408970, 0.2254805},   {0.46, 0.86, 0.1, 0.428932338, 5.3080210},
        {0.46, 0.86, 0.4, 1.003230057, 0.0843939},  {0.42, 0.72, 0.2, 0.950888505, 2.1876250},
        {0.42, 0.72, 0.4, 1.018971847, -0.2457819}, {0.18, 0.85, 0.2, 1.004458078, -0.0896024},
        {0.5, 1.2, 0.1, 0.323355884, 3.9146765},    {0.5, 1.2, 0.4, 0.905417550, 0.6372923},
    };
    for (const auto& row : rows) {
        const Spring spring{row.response, row.damping};
        EXPECT_NEAR(spring.value(row.seconds), row.value, 1e-6)
            << row.response << " " << row.damping << " " << row.seconds;
        EXPECT_NEAR(spring.velocity(row.seconds), row.velocity, 1e-4) << row.response << " " << row.damping;
    }
}

TEST(Spring, CarriesAVelocityItStartsWith)
{
    // A spring retargeted while moving: same integration, starting at 3 distances per second.
    EXPECT_NEAR((Spring{0.42, 0.72}.value(0.1, 3.0)), 0.607439423, 1e-6);
    EXPECT_NEAR((Spring{0.42, 0.72}.velocity(0.1, 3.0)), 5.9304237, 1e-4);
}

TEST(Spring, SettlesWhenItStaysWithinATenthOfAPercent)
{
    const std::pair<Spring, double> rows[] = {{look::menuSpring, 0.6172}, {look::settle, 0.6416}, {look::pop, 0.6749}};
    for (const auto& [spring, seconds] : rows)
        EXPECT_NEAR(spring.settlingTime(), seconds, 0.004) << spring.response << " " << spring.damping;
}

TEST(Spring, EasesFromRestToExactlyTheTarget)
{
    for (const auto& spring : look::springs) {
        const auto curve = easingFor(spring);
        EXPECT_EQ(curve.type(), QEasingCurve::Custom);
        EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
        EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1);
        EXPECT_NEAR(curve.valueForProgress(0.25), spring.value(0.25 * spring.settlingTime()), 1e-9);
    }
    // The bouncy spring goes past its target on the way.
    const auto pop = easingFor(look::pop);
    EXPECT_GT(pop.valueForProgress(0.5), 1.0);
    EXPECT_EQ(easingFor(Spring{0.3, 0.3}).type(), QEasingCurve::OutCubic);
}

} // namespace
} // namespace plivok
