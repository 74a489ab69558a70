/*
 * Checks the fold geometry against hand-worked numbers for one 390 × 844 area with a 5 gap. The
 * planning test fixes the axis and number of strips for an aspect (width ÷ height). The layout
 * tests then build whole folds and compare source rectangles, in fractions of the image, with
 * frames in the area's units. The last test covers input that leaves the image in one piece.
 */
#include "kit/phone/Fold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plivok;
using Axis = Fold::Axis;

namespace {

const QSizeF phone{390, 844};

// The expected numbers come from divisions, so each coordinate gets a small tolerance instead of
// exact equality.
void expectRect(const QRectF& got, const QRectF& want)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-9);
    EXPECT_NEAR(got.y(), want.y(), 1e-9);
    EXPECT_NEAR(got.width(), want.width(), 1e-9);
    EXPECT_NEAR(got.height(), want.height(), 1e-9);
}

void expectSize(const QSizeF& got, const QSizeF& want)
{
    EXPECT_NEAR(got.width(), want.width(), 1e-9);
    EXPECT_NEAR(got.height(), want.height(), 1e-9);
}

} // namespace

TEST(Fold, PlansHowFarToFold)
{
    // The lists give the strip thickness for 2, 3, … strips: the smaller of n times the fitted
    // thickness and an equal share after gaps. At 0.02, four give 4 × 16.88 = 67.52 and five (390
    // − 20) ÷ 5 = 74. The fewest strips reaching 0.85 of the best win.
    const std::pair<double, std::optional<Fold::Plan>> cases[] = {
        {0.25, std::nullopt},         // fitted width 211 is not below 2/7 × 390 = 111.43
        {0.1, {{Axis::columns, 2}}},  // 168.8 wide strips; three would be 126.67
        {0.02, {{Axis::columns, 4}}}, // 33.76, 50.64, 67.52, 74, 60.83, …: 67.52 ≥ 0.85 × 74
        {4, {{Axis::rows, 3}}},       // 195, 278, 207.25, …
        {8, {{Axis::rows, 4}}},       // 97.5, 146.25, 195, 164.8, …
        {1, std::nullopt},
        {0, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& [aspect, plan] : cases)
        EXPECT_EQ(Fold::plan(aspect, phone, 5), plan) << aspect;
    EXPECT_EQ(Fold::plan(0.02, {0, 844}, 5), std::nullopt);
}

TEST(Fold, LaysOutEqualColumns)
{
    const Fold fold(0.02, std::nullopt, phone, 5);
    EXPECT_EQ(fold.axis, Axis::columns);
    ASSERT_EQ(fold.pieces.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // A failure inside expectRect reports the helper's line, so the trace tells which strip it
        // was.
        SCOPED_TRACE(i);
        expectRect(fold.pieces[i].source, {0, 0.25 * i, 1, 0.25});
        expectRect(fold.pieces[i].frame, {72.52 * i, 0, 67.52, 844});
    }
    expectSize(fold.card, {285.08, 844});
    // The strips laid end to end: 4 × 844 = 3376, which is also 67.52 ÷ 0.02.
    expectSize(fold.whole, {67.52, 3376});
    EXPECT_NEAR(fold.thickness(), 67.52, 1e-9);
}

TEST(Fold, LaysOutGivenCuts)
{
    const Fold fold(0.02, std::vector<double>{0, 0.3, 0.55, 1}, phone, 5);
    ASSERT_EQ(fold.pieces.size(), 3u);
    // The 0.45 strip is 844 high: 0.45 ÷ 0.02 × width = 844.
    const double width = 844 / 22.5;
    expectRect(fold.pieces[2].source, {0, 0.55, 1, 0.45});
    expectRect(fold.pieces[2].frame, {2 * (width + 5), 0, width, 844});
    expectRect(fold.pieces[0].frame, {0, 0, width, 0.3 / 0.02 * width});
    expectSize(fold.card, {10 + 3 * width, 844});

    // In order: not starting at 0, not ending at 1, descending, a repeated cut, five pieces, a
    // single piece. Each falls back to the even layout.
    const std::vector<double> unsuitable[] = {
        {0.1, 0.5, 1}, {0, 0.5, 0.9}, {0, 0.6, 0.5, 1}, {0, 0.5, 0.5, 1}, {0, 0.2, 0.4, 0.6, 0.8, 1}, {0, 1},
    };
    for (const auto& cuts : unsuitable)
        EXPECT_EQ(Fold(0.02, cuts, phone, 5), Fold(0.02, std::nullopt, phone, 5)) << cuts.size();
}

TEST(Fold, LaysOutRows)
{
    // Three rows, each (844 − 10) ÷ 3 = 278 high and a third of 4 × 278 wide.
    const Fold fold(4, std::nullopt, phone, 5);
    EXPECT_EQ(fold.axis, Axis::rows);
    ASSERT_EQ(fold.pieces.size(), 3u);
    const double width = 4.0 / 3 * 278;
    for (int i = 0; i < 3; ++i) {
        expectRect(fold.pieces[i].source, {i / 3.0, 0, 1 / 3.0, 1});
        expectRect(fold.pieces[i].frame, {0, 283.0 * i, width, 278});
    }
    expectSize(fold.card, {width, 844});
    // The unfolded image at the strips' height: 4 × 278 = 1112.
    expectSize(fold.whole, {1112, 278});
}

TEST(Fold, UnfoldedImagesAreOnePiece)
{
    const Fold fitted(0.25, std::nullopt, phone, 5);
    EXPECT_EQ(fitted.axis, std::nullopt);
    ASSERT_EQ(fitted.pieces.size(), 1u);
    expectRect(fitted.pieces[0].frame, {0, 0, 211, 844});
    expectSize(fitted.card, {211, 844});

    const std::optional<double> unusable[] = {std::nullopt, 0.0, -1.0, std::numeric_limits<double>::infinity(),
                                              std::numeric_limits<double>::quiet_NaN()};
    for (const auto& aspect : unusable) {
        const Fold fold(aspect, std::nullopt, phone, 5);
        EXPECT_EQ(fold.axis, std::nullopt);
        EXPECT_EQ(fold.pieces, (std::vector<Fold::Piece>{{{0, 0, 1, 1}, {0, 0, 390, 844}}}));
        EXPECT_EQ(fold.card, phone);
        EXPECT_EQ(fold.whole, phone);
    }
    // This aspect would fold into four columns, but an area without height leaves one piece
    // filling it.
    const Fold empty(0.02, std::nullopt, {390, 0}, 5);
    EXPECT_EQ(empty.pieces, (std::vector<Fold::Piece>{{{0, 0, 1, 1}, {0, 0, 390, 0}}}));

    Fold none = fitted;
    none.pieces.clear();
    EXPECT_EQ(none.thickness(), 0.0);
    // Zero pieces are treated as one, so the cuts still span 0 to 1.
    EXPECT_EQ(Fold::evenCuts(0), (std::vector<double>{0, 1}));
    EXPECT_EQ(Fold::evenCuts(4), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
}
