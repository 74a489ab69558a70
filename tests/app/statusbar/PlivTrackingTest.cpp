/*
 * Feeds made-up pointer positions and times to PlivTracking and checks when it would open the
 * field and when it would close it. Time is passed in as plain seconds, so no clock or window is
 * involved. Samples go in first, in order of time, and the question is then asked for the moment
 * of the last one.
 */
#include "app/statusbar/PlivTracking.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plivok {
namespace {

const QPointF icon{1000, 12};

/// The pointer moving in a straight line from `from`, `speed` pixels a second along `direction`,
/// sampled sixty times a second for a fifth of a second.
PlivTracking path(QPointF from, QPointF direction, double speed, double& now)
{
    PlivTracking tracking;
    const double length = std::hypot(direction.x(), direction.y());
    // Thirteen samples, from 0 to 12/60 = 0.2 s. The last time is left in now for the caller to
    // ask about.
    for (int i = 0; i <= 12; ++i) {
        now = i / 60.0;
        // Dividing by the length makes speed the real pace, so the direction must not be zero,
        // even for a pointer at rest.
        tracking.sample(now, from + direction / length * speed * now);
    }
    return tracking;
}

TEST(PlivTracking, OpensNearTheIconOrWhenHeadingForItFast)
{
    struct Case {
        const char* name;
        QPointF from;
        QPointF direction;
        double speed;
        bool opens;
    };
    // From (400, 400), the direction (600, -388) points exactly at the icon. At 1500 a second the
    // pointer covers 300 of some 714 pixels, so it opens while still far off.
    const Case cases[] = {
        {"slowly past, 250 away", {700, 262}, {1, 0}, 200, false},
        {"fast past, 250 away, not towards", {700, 262}, {1, 0}, 1500, false},
        {"fast towards from far", {400, 400}, {600, -388}, 1500, true},
        {"slowly towards from far", {400, 400}, {600, -388}, 100, false},
        {"fast away from near the edge", {1000, 260}, {0, 1}, 1500, false},
        {"resting within reach", {1000, 200}, {1, 0}, 0, true},
    };
    for (const auto& c : cases) {
        double now = 0;
        const auto tracking = path(c.from, c.direction, c.speed, now);
        EXPECT_EQ(tracking.opens(now, icon), c.opens) << c.name;
    }
}

TEST(PlivTracking, AnOpenFieldStaysWhileThePointerIsOnItOrForItsFirstMoments)
{
    struct Case {
        const char* name;
        QPointF at;
        double shownFor;
        std::optional<QRectF> window;
        bool closes;
    };
    const QRectF field{840, 30, 320, 104};
    // The first two rows differ only in the time shown, so the grace period must end between 0.3
    // and 0.7 s.
    const Case cases[] = {
        {"400 away, just shown", {600, 400}, 0.3, field, false},
        {"400 away, shown a while", {600, 400}, 0.7, field, true},
        {"far from the icon but on the field", {845, 120}, 2, QRectF{500, 30, 320, 104}, false},
        {"beside the field, inside its margin", {820, 140}, 2, QRectF{500, 30, 320, 104}, false},
        {"within reach of the icon", {1000, 300}, 2, field, false},
        {"far, with no window yet", {600, 500}, 2, std::nullopt, true},
    };
    for (const auto& c : cases) {
        PlivTracking tracking;
        tracking.sample(9.9, c.at);
        // Two samples at one point make a pointer at rest.
        tracking.sample(10, c.at);
        EXPECT_EQ(tracking.closes(10, icon, c.window, 10 - c.shownFor), c.closes) << c.name;
    }
}

} // namespace
} // namespace plivok
