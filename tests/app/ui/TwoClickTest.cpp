/*
 * Checks the two-click confirmation: the first click arms it, and a second one within five seconds
 * confirms. Time moves only when a test advances the ManualClock, so the limits are tested without
 * waiting. The tests cover expiry, cancelling, hiding and showing, and a long gap.
 */
#include "app/ui/TwoClick.h"
#include "base/Clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace std::chrono_literals;

TEST(TwoClick, ConfirmsOnlyWithinFiveSeconds)
{
    // One gap on each side of the five seconds.
    const std::pair<Duration, bool> rows[] = {{4900ms, true}, {5100ms, false}};
    for (const auto& [gap, confirms] : rows) {
        ManualClock clock;
        TwoClick choice{clock};
        QSignalSpy confirmed{&choice, &TwoClick::confirmed};
        EXPECT_FALSE(choice.click());
        EXPECT_TRUE(choice.armed());
        clock.advance(gap);
        EXPECT_EQ(choice.click(), confirms) << gap.count();
        EXPECT_EQ(confirmed.count(), confirms ? 1 : 0);
        // A late click arms again rather than acting.
        EXPECT_EQ(choice.armed(), !confirms);
    }
}

TEST(TwoClick, CancellingAndArmingAgainStartsAFreshWait)
{
    ManualClock clock;
    TwoClick choice{clock};
    choice.click();
    clock.advance(4s);
    choice.cancel();
    EXPECT_FALSE(choice.armed());
    choice.click();
    // Eight seconds after the first click: a wait left over from it would have disarmed the choice
    // by now.
    clock.advance(4s);
    EXPECT_TRUE(choice.armed());
    clock.advance(1s);
    EXPECT_FALSE(choice.armed());
    // Neither the cancelled wait nor the expired one may leave a timer behind.
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(TwoClick, ARowOffScreenNeverDisarmsFromItsInterruptedWait)
{
    ManualClock clock;
    TwoClick choice{clock};
    QSignalSpy confirmed{&choice, &TwoClick::confirmed};
    choice.click();
    clock.advance(3s);
    // Hiding stops the wait at three seconds without disarming, so the ten seconds that follow
    // have no effect.
    choice.setShown(false);
    clock.advance(10s);
    EXPECT_TRUE(choice.armed());
    choice.setShown(true);
    clock.advance(4900ms);
    EXPECT_TRUE(choice.armed()); // a fresh five seconds from showing again
    clock.advance(200ms);
    EXPECT_FALSE(choice.armed());
    EXPECT_EQ(confirmed.count(), 0);
}

TEST(TwoClick, TimeAsleepCounts)
{
    ManualClock clock;
    TwoClick choice{clock};
    choice.click();
    clock.advance(6s); // the manual clock, like the machine's, moves its uptime through a sleep
    EXPECT_FALSE(choice.armed());
    // The choice has already expired, so this counts as a first click: it confirms nothing and
    // arms again.
    EXPECT_FALSE(choice.click());
    EXPECT_TRUE(choice.armed());
}

} // namespace
} // namespace plivok
