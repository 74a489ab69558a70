/*
 * Tests timers on a clock moved by hand and on the real one. On the manual clock, due callbacks
 * have run by the time advance or setWall returns, so results are checked at once; on the system
 * clock the test has to wait for them. Delays follow uptime, alarms follow the time of day.
 */
#include "base/Clock.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plivok;
using namespace std::chrono_literals;

TEST(ManualClock, FiresDueTimersInOrderOfTimeThenOfMaking)
{
    ManualClock clock;
    std::vector<int> fired;
    auto late = clock.after(3s, [&] { fired.push_back(3); });
    auto first = clock.after(1s, [&] { fired.push_back(1); });
    auto tie = clock.after(1s, [&] { fired.push_back(2); });
    auto never = clock.after(10s, [&] { fired.push_back(10); });
    // A timer due exactly at the new time fires too. The two timers at 1s keep the order they were
    // made in, and the one at 10s stays pending.
    clock.advance(3s);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(clock.pending(), 1u);
}

TEST(ManualClock, CancelledTimersNeverFire)
{
    ManualClock clock;
    bool fired = false;
    auto timer = clock.after(1s, [&] { fired = true; });
    timer.cancel();
    clock.advance(2s);
    EXPECT_FALSE(fired);
}

TEST(ManualClock, RepeatsAndTimeOfDayAlarmsFollowTheClock)
{
    ManualClock clock;
    int ticks = 0;
    bool alarm = false;
    auto tick = clock.every(1s, [&] { ++ticks; });
    auto wake = clock.at(clock.now() + 1h, [&] { alarm = true; });
    // One step of 4.5s must give a tick for each of the seconds 1 to 4, not a single late one.
    clock.advance(4500ms);
    EXPECT_EQ(ticks, 4);
    clock.setWall(clock.now() + 2h);
    EXPECT_TRUE(alarm) << "setting the time of day past the alarm fires it";
    EXPECT_EQ(ticks, 4) << "uptime did not move";
}

TEST(SystemClock, DelaysAndAlarmsFire)
{
    SystemClock clock;
    bool delayed = false;
    bool alarmed = false;
    auto first = clock.after(1ms, [&] { delayed = true; });
    auto second = clock.at(clock.now() + 2ms, [&] { alarmed = true; });
    EXPECT_TRUE(test::waitFor([&] { return delayed && alarmed; }));
}

TEST(SystemClock, UptimeMovesForward)
{
    SystemClock clock;
    const auto before = clock.uptime();
    EXPECT_GT(before.count(), 0);
    // Two readings may fall on the same tick, so equality is allowed.
    EXPECT_LE(before, clock.uptime());
}
