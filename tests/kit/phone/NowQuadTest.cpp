/*
 * Checks the geometry of four-cornered page outlines in unit image coordinates, the choice of a
 * page among candidates, and the tracker that steadies detections over time. The tracker tests
 * pass their own times to each update, so nothing waits on a clock. A tracker keeps its streak,
 * page and last sighting between calls, which makes each expectation depend on the updates before
 * it.
 */
#include "kit/phone/NowQuad.h"
#include "kit/phone/NowPageTracker.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plivok;

namespace {

// Corners run from (x, y) along x first, then along y. Keep this order, since distances and moves
// pair corners by position.
NowQuad square(double x, double y, double side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

void expectQuad(const std::optional<NowQuad>& got, const NowQuad& want)
{
    // The assertion leaves only this helper, not the calling test, but it keeps an empty optional
    // from being dereferenced below.
    ASSERT_TRUE(got.has_value());
    const auto a = got->corners();
    const auto b = want.corners();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(a[i].x(), b[i].x(), 1e-12) << i;
        EXPECT_NEAR(a[i].y(), b[i].y(), 1e-12) << i;
    }
}

} // namespace

TEST(NowQuad, Geometry)
{
    const NowQuad clockwise = square(0.2, 0.2, 0.5);
    const NowQuad anticlockwise{{0.2, 0.2}, {0.2, 0.7}, {0.7, 0.7}, {0.7, 0.2}};
    // The crossed outline visits the same four points in an order that makes two sides intersect.
    // The flat one has three corners in a line at y = 0.2, and a corner without a turn already
    // rules out convexity.
    const NowQuad crossed{{0.2, 0.2}, {0.7, 0.7}, {0.7, 0.2}, {0.2, 0.7}};
    const NowQuad flat{{0.2, 0.2}, {0.5, 0.2}, {0.7, 0.2}, {0.2, 0.7}};
    EXPECT_TRUE(clockwise.isConvex());
    EXPECT_TRUE(anticlockwise.isConvex());
    EXPECT_FALSE(crossed.isConvex());
    EXPECT_FALSE(flat.isConvex());
    EXPECT_DOUBLE_EQ(clockwise.area(), 0.25);
    EXPECT_DOUBLE_EQ(anticlockwise.area(), 0.25);

    EXPECT_TRUE(clockwise.contains({0.45, 0.45}));
    EXPECT_TRUE(anticlockwise.contains({0.45, 0.45}));
    EXPECT_TRUE(clockwise.contains({0.7, 0.4}));  // on an edge
    EXPECT_FALSE(clockwise.contains({0.8, 0.8})); // beyond a corner

    // Each corner is off by (0.03, 0.04), which is 0.05 in a straight line.
    EXPECT_NEAR(clockwise.distance(square(0.23, 0.24, 0.5)), 0.05, 1e-12);
    expectQuad(clockwise.moved(square(0.3, 0.2, 0.5), 0.5), square(0.25, 0.2, 0.5));
    // A fraction above 1 counts as 1, so the outline stops at the target; a fraction that is no
    // number leaves it where it was.
    expectQuad(clockwise.moved(square(0.3, 0.2, 0.5), 7), square(0.3, 0.2, 0.5));
    EXPECT_EQ(clockwise.moved(square(0.3, 0.2, 0.5), std::nan("")), clockwise);

    // Only y is mirrored and the corners keep their order. The expected value is written as 1 −
    // 0.9 because that is not exactly the double 0.1 and the comparison is exact.
    EXPECT_EQ(NowQuad::flipping({0.1, 0.9}, {0.9, 0.9}, {0.9, 0.25}, {0.1, 0.25}),
              (NowQuad{{0.1, 1 - 0.9}, {0.9, 1 - 0.9}, {0.9, 0.75}, {0.1, 0.75}}));
}

TEST(NowQuad, MapsIntoAViewThatTheImageFills)
{
    const NowQuad whole{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const auto tall = whole.points({100, 100}, 0.5); // scaled to 100 × 200, offset (0, −50)
    EXPECT_EQ(tall[0], QPointF(0, -50));
    EXPECT_EQ(tall[2], QPointF(100, 150));
    const auto wide = whole.points({100, 100}, 2); // 200 × 100, offset (−50, 0)
    EXPECT_EQ(wide[0], QPointF(-50, 0));
    EXPECT_EQ(wide[2], QPointF(150, 100));
    // A zero aspect, a zero width and a negative height each put all corners at the origin instead
    // of dividing by zero or scaling backwards.
    for (const auto& points : {whole.points({100, 100}, 0), whole.points({0, 100}, 1), whole.points({100, -1}, 1)})
        for (const QPointF& p : points)
            EXPECT_EQ(p, QPointF(0, 0));
}

TEST(NowQuad, ChoosesThePageThatHoldsTheText)
{
    const NowQuad previous = square(0.1, 0.1, 0.6);
    const NowQuad nearly{{0.179, 0.1}, {0.7, 0.179}, {0.7, 0.7}, {0.1, 0.7}};
    const NowQuad outer = square(0.05, 0.05, 0.9);
    const NowQuad inner = square(0.2, 0.2, 0.4);
    const NowQuad crossed{{0.2, 0.2}, {0.6, 0.6}, {0.6, 0.2}, {0.2, 0.6}};
    const QRectF text[] = {{0.3, 0.3, 0.2, 0.02}, {0.3, 0.4, 0.2, 0.02}};
    const QRectF far[] = {{0.9, 0.9, 0.05, 0.05}};

    // Nearly the page of the last frame: kept, even without any text.
    const NowQuad candidates[] = {inner, nearly};
    // Two corners of `nearly` lie 0.079 from the previous page and the other two coincide, so it
    // wins over `inner` although that comes first in the list.
    EXPECT_EQ(NowQuad::choose(previous, candidates, {}), nearly);

    const NowQuad nested[] = {outer, crossed, inner};
    EXPECT_EQ(NowQuad::choose(std::nullopt, nested, {}), std::nullopt);
    // Both `outer` and `inner` hold the text; `inner` is taken, with area 0.16 against 0.81, and
    // the crossed outline is passed over.
    EXPECT_EQ(NowQuad::choose(std::nullopt, nested, text), inner);
    // The outer outline holds the far box too.
    EXPECT_EQ(NowQuad::choose(std::nullopt, nested, far), outer);
    // The same area as the previous page: the previous page stays.
    const NowQuad twin[] = {square(0.3, 0.3, 0.6)};
    // This box lies in both squares, each of area 0.36, and they are too far apart to pass as the
    // same page.
    const QRectF shared[] = {{0.45, 0.45, 0.1, 0.1}};
    EXPECT_EQ(NowQuad::choose(previous, twin, shared), previous);
    // A crossed previous page is not used.
    EXPECT_EQ(NowQuad::choose(crossed, twin, shared), twin[0]);
}

// An update returns whether the visible page changed. Steps of 0.05 keep the count going, and the
// third detection is shown as it came, not averaged with the earlier ones.
TEST(NowPageTracker, ShowsAPageAfterThreeSteadyDetections)
{
    NowPageTracker tracker;
    EXPECT_FALSE(tracker.update(square(0.1, 0.1, 0.45), 0));
    EXPECT_FALSE(tracker.update(square(0.15, 0.1, 0.45), 0.1));
    EXPECT_TRUE(tracker.update(square(0.2, 0.1, 0.45), 0.2));
    EXPECT_EQ(tracker.visible(), square(0.2, 0.1, 0.45));

    // Tracked: a smaller detection still moves it 0.55 of the way; a far one replaces it.
    EXPECT_TRUE(tracker.update(square(0.3, 0.1, 0.39), 0.3)); // area 0.1521
    // The left edge goes from 0.2 to 0.2 + 0.55 × 0.1 = 0.255.
    expectQuad(tracker.visible(), square(0.2, 0.1, 0.45).moved(square(0.3, 0.1, 0.39), 0.55));
    EXPECT_TRUE(tracker.update(square(0.5, 0.5, 0.45), 0.4));
    EXPECT_EQ(tracker.visible(), square(0.5, 0.5, 0.45));

    NowPageTracker small;
    EXPECT_FALSE(small.update(square(0.1, 0.1, 0.39), 0)); // area 0.15 does not start a page
    EXPECT_EQ(small.candidate(), std::nullopt);
    EXPECT_EQ(small.streak(), 0);

    NowPageTracker jumpy;
    jumpy.update(square(0.1, 0.1, 0.45), 0);
    jumpy.update(square(0.1, 0.1, 0.45), 0.1);
    jumpy.update(square(0.2, 0.1, 0.45), 0.2); // 0.1 away: counting starts again
    EXPECT_EQ(jumpy.streak(), 1);
    jumpy.update(std::nullopt, 0.25);
    EXPECT_EQ(jumpy.candidate(), std::nullopt);
    EXPECT_EQ(jumpy.visible(), std::nullopt);
}

TEST(NowPageTracker, LetsThePageGoAfterSixTenthsOfASecond)
{
    NowPageTracker tracker;
    EXPECT_FALSE(tracker.show(square(0.1, 0.1, 0.3))); // area 0.09 is not a page
    EXPECT_TRUE(tracker.show(square(0.1, 0.1, 0.4)));
    // Nothing usable was ever seen, so the page goes at the first update without one.
    EXPECT_TRUE(tracker.update(std::nullopt, 0));
    EXPECT_EQ(tracker.visible(), std::nullopt);

    // The third sighting, at time 0, starts the count to 0.6 s. At exactly 0.6 the page still
    // stands; at 0.61 it goes, because a detection of area 0.01 counts as none.
    for (int i = 0; i < 3; ++i)
        tracker.update(square(0.1, 0.1, 0.45), i == 2 ? 0 : -1);
    ASSERT_TRUE(tracker.visible());
    EXPECT_FALSE(tracker.update(std::nullopt, 0.6));
    EXPECT_TRUE(tracker.visible());
    EXPECT_TRUE(tracker.update(square(0, 0, 0.1), 0.61)); // too small to count
    EXPECT_EQ(tracker.visible(), std::nullopt);
}

TEST(NowPageTracker, ASetAsidePageIsTrackedUnseen)
{
    NowPageTracker tracker;
    // With no page to set aside, the call has no effect.
    tracker.setAside();
    EXPECT_FALSE(tracker.isAside());

    for (int i = 0; i < 3; ++i)
        tracker.update(square(0.1, 0.1, 0.45), 0);
    tracker.setAside();
    EXPECT_EQ(tracker.visible(), std::nullopt);
    // The page moves on underneath, but the result is false because nothing visible changed.
    EXPECT_FALSE(tracker.update(square(0.5, 0.5, 0.45), 0.1));
    EXPECT_EQ(tracker.shown(), square(0.5, 0.5, 0.45));
    EXPECT_FALSE(tracker.show(square(0.2, 0.2, 0.45)));
    // The last sighting was at 0.1, so 0.4 s have passed here and 0.7 s at the next update, which
    // is over the limit.
    EXPECT_FALSE(tracker.update(std::nullopt, 0.5));
    EXPECT_FALSE(tracker.update(std::nullopt, 0.8)); // let go, and no longer aside
    EXPECT_FALSE(tracker.isAside());
    EXPECT_EQ(tracker.shown(), std::nullopt);

    tracker.update(square(0.1, 0.1, 0.45), 1);
    tracker.reset();
    // Equality with a new tracker covers the remembered time and count as well as the page.
    EXPECT_EQ(tracker, NowPageTracker{});
}
