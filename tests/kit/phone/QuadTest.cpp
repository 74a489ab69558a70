#include "kit/phone/Quad.h"
#include "kit/phone/QuadSpring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace plivok;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

void expectRects(const std::vector<QRectF>& got, const std::vector<QRectF>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9) << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9) << i;
        EXPECT_NEAR(got[i].width(), want[i].width(), 1e-9) << i;
        EXPECT_NEAR(got[i].height(), want[i].height(), 1e-9) << i;
    }
}

} // namespace

TEST(Quad, LaysOutRowsOfTwo)
{
    struct Case {
        std::vector<double> ratios;
        QRectF in;
        std::vector<QRectF> want;
    };
    const Case cases[] = {
        // Rows 46 and 46 high, centred in 300: the lone third item stands under the first.
        {{1, 1, 1}, {0, 0, 100, 300}, {{0, 100, 46, 46}, {54, 100, 46, 46}, {0, 154, 46, 46}}},
        // A pair 23 high squeezed into 20 and centred across.
        {{2, 2}, {0, 0, 100, 20}, {{6, 0, 40, 20}, {54, 0, 40, 20}}},
        {{0.5}, {0, 0, 100, 100}, {{25, 0, 50, 100}}},
        // Unusable ratios are squares: one item as high as it is wide, centred in the height.
        {{0}, {10, 20, 100, 300}, {{10, 120, 100, 100}}},
        {{-2}, {0, 0, 100, 300}, {{0, 100, 100, 100}}},
        {{infinity}, {0, 0, 100, 300}, {{0, 100, 100, 100}}},
        {{notANumber}, {0, 0, 100, 300}, {{0, 100, 100, 100}}},
        // Four pairs of squares in 100 × 300: rows 46, block 100 high; a fifth ratio is left out.
        {{1, 1, 1, 1, 7}, {0, 0, 100, 300}, {{0, 100, 46, 46}, {54, 100, 46, 46}, {0, 154, 46, 46}, {54, 154, 46, 46}}},
    };
    for (const auto& [ratios, in, want] : cases) {
        SCOPED_TRACE(ratios.size());
        expectRects(Quad::frames(ratios, in, 8), want);
    }
}

TEST(Quad, LaysOutNothingWithoutRoom)
{
    const std::vector<double> one{1};
    const std::vector<double> three{1, 1, 1};
    EXPECT_TRUE(Quad::frames({}, {0, 0, 100, 100}, 8).empty());
    EXPECT_TRUE(Quad::frames(one, {0, 0, 0, 100}, 8).empty());
    EXPECT_TRUE(Quad::frames(one, {0, 0, 100, 0}, 8).empty());
    EXPECT_TRUE(Quad::frames(one, {0, 0, notANumber, 100}, 8).empty());
    // A spacing as wide as the whole leaves a pair no width, and one as high leaves two rows no height.
    EXPECT_TRUE(Quad::frames(three, {0, 0, 100, 300}, 100).empty());
    EXPECT_TRUE(Quad::frames(three, {0, 0, 400, 50}, 50).empty());
    EXPECT_TRUE(Quad::frames(three, {0, 0, 100, 300}, notANumber).empty());
    // A single item has no gap to keep.
    expectRects(Quad::frames(one, {0, 0, 100, 300}, 200), {{0, 100, 100, 100}});
}

TEST(Quad, PagesByWholeQuads)
{
    EXPECT_EQ(Quad::page(0, 1, 6), 2);
    EXPECT_EQ(Quad::page(2, 1, 6), std::nullopt);
    EXPECT_EQ(Quad::page(2, -1, 6), 0);
    EXPECT_EQ(Quad::page(0, 0, 6), std::nullopt);
    EXPECT_EQ(Quad::page(0, 1, 12), 4);
    EXPECT_EQ(Quad::window(5, 6), (Quad::Window{5, 6}));
    EXPECT_EQ(Quad::window(-3, 6), (Quad::Window{0, 4}));
    EXPECT_EQ(Quad::start(5, 6), 2);
    EXPECT_EQ(Quad::start(3, 3), 0);
    EXPECT_FALSE(Quad::allows(1));
    EXPECT_TRUE(Quad::allows(2));
    // Ends of the integer range neither overflow nor wrap.
    constexpr int top = std::numeric_limits<int>::max();
    constexpr int bottom = std::numeric_limits<int>::min();
    EXPECT_EQ(Quad::page(top - 1, 1, top), std::nullopt);
    EXPECT_EQ(Quad::page(bottom, -1, 6), std::nullopt);
    EXPECT_EQ(Quad::page(top, -1, 6), top - 4);
    EXPECT_EQ(Quad::window(top, top), (Quad::Window{top, top}));
    EXPECT_EQ(Quad::start(top, bottom), 0);
}

TEST(Quad, TransitionCurves)
{
    EXPECT_EQ(Quad::stagger(-5, 0.3), 0.0);
    EXPECT_EQ(Quad::stagger(-5, 1), 1.0);
    EXPECT_EQ(Quad::stagger(1, 0.3), 0.3);
    EXPECT_NEAR(Quad::stagger(3, 0.6), 0.5, 1e-12); // starts at 0.2: (0.6 − 0.2) ÷ 0.8
    EXPECT_EQ(Quad::stagger(std::numeric_limits<int>::min(), 1), 1.0);

    EXPECT_EQ(Quad::spread(-1), 1.0);
    EXPECT_EQ(Quad::spread(0.5), 2.5);
    EXPECT_EQ(Quad::spread(3), 4.0);

    EXPECT_NEAR(Quad::progress(0, 0.8), 0.4024, 5e-5);
    EXPECT_NEAR(Quad::progress(0, std::exp2(-0.8)), 1.0, 1e-12);
    EXPECT_EQ(Quad::progress(0.3, 0), 0.3);
    EXPECT_EQ(Quad::progress(0.3, -1), 0.3);
    EXPECT_EQ(Quad::progress(2, infinity), 1.0);
    EXPECT_EQ(Quad::progress(0.5, 4), 0.0);

    EXPECT_EQ(Quad::target(0.4, 0.6), 1.0);
    EXPECT_EQ(Quad::target(0.4, 0.5), 0.0);
    EXPECT_EQ(Quad::target(notANumber, 1), 0.0);
}

TEST(Quad, VisibleRangeGrowsFromTheFocusToTheQuad)
{
    EXPECT_EQ(Quad::visibleRange(std::nullopt, 6, 5, 0), (Quad::Span{5, 5}));
    EXPECT_EQ(Quad::visibleRange(std::nullopt, 6, 5, 1), (Quad::Span{2, 5}));
    EXPECT_EQ(Quad::visibleRange(std::nullopt, 6, 5, 0.5), (Quad::Span{3.5, 5}));
    EXPECT_EQ(Quad::visibleRange(0, 2, 1, 7), (Quad::Span{0, 1}));
    EXPECT_EQ(Quad::visibleRange(std::nullopt, 0, 0, 1), (Quad::Span{0, 0}));

    const Quad::Span range{2, 5};
    EXPECT_EQ(Quad::presence(3, range), 1.0);
    EXPECT_EQ(Quad::presence(5.25, range), 0.75);
    EXPECT_EQ(Quad::presence(1.5, range), 0.5);
    EXPECT_EQ(Quad::presence(0, range), 0.0);
}

TEST(QuadSpring, KeepsItsInvariants)
{
    const QuadSpring fast(0, 1, infinity, 0.02, 1.5);
    EXPECT_EQ(fast.omega(), 125.66370614359172);
    EXPECT_EQ(fast.damping(), 0.99);
    EXPECT_EQ(fast.velocity(), 0.0);
    EXPECT_EQ(QuadSpring(0, 1, 0, -1, 0).damping(), 0.05);
    EXPECT_EQ(QuadSpring(0, 1, 0, notANumber, 0.5).omega(), 125.66370614359172);
    EXPECT_EQ(QuadSpring(0, 1, 0, infinity, 0.5).omega(), 125.66370614359172);
    EXPECT_DOUBLE_EQ(QuadSpring(0, 1, 0, 0.5, 0.5).omega(), 4 * std::numbers::pi);
}

TEST(QuadSpring, FollowsTheUnderDampedSolution)
{
    // Values from the closed form written out in Python with math.exp, math.cos and math.sin.
    const QuadSpring rising(0, 1, 0, 0.5, 0.7);
    EXPECT_EQ(rising.value(0), 0.0);
    EXPECT_EQ(rising.value(-1), 0.0);
    EXPECT_EQ(rising.value(notANumber), 0.0);
    EXPECT_NEAR(rising.value(0.1), 0.4233021230745698, 1e-12);
    EXPECT_NEAR(rising.value(0.25), 0.9840874909713708, 1e-12);
    EXPECT_NEAR(rising.value(0.5), 1.0144984216160449, 1e-12); // overshoots
    EXPECT_NEAR(rising.value(100), 1.0, 1e-12);

    const QuadSpring thrown(1, 0, 3, 0.4, 0.3);
    EXPECT_NEAR(thrown.value(0.05), 0.8554688895632293, 1e-12);
    EXPECT_NEAR(thrown.value(0.2), -0.35666851102045155, 1e-12);
}

TEST(QuadSpring, SettlesWhenTheBoundFallsUnderTheThreshold)
{
    // The bound of the rising spring above first falls under 0.0005 between 0.941 and 0.942 s
    // (the same Python, stepped by a millisecond).
    const QuadSpring rising(0, 1, 0, 0.5, 0.7);
    EXPECT_FALSE(rising.isSettled(0));
    EXPECT_FALSE(rising.isSettled(0.940));
    EXPECT_TRUE(rising.isSettled(0.943));
    EXPECT_TRUE(QuadSpring(2, 2, 0, 0.5, 0.7).isSettled(0));
}
