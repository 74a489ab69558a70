/*
 * Checks the pixel region cut for the welcome window, first the rounded card alone and then the
 * card with the deck layers under it. The card is compared pixel by pixel with `insideRounded`, an
 * independent calculation, and the deck is probed at a few telling points. Regions are in device
 * pixels, so card coordinates are multiplied by the scale before they are looked up.
 */
#include "app/welcome/WelcomeShape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plivok;

namespace {

// Whether a point lies in the rounded rectangle, by the distance to the nearest corner's centre.
bool insideRounded(const QRectF& rect, double radius, QPointF point)
{
    if (!rect.contains(point))
        return false;
    // Clamping gives the point itself unless it lies in a corner square, so elsewhere the distance
    // is 0 along at least one axis and within the radius. At scale 1 the first pixel's centre
    // (70.5, 32.5) clamps to (100, 62), about 41.7 away, more than 30, and is cut.
    const double cx = std::clamp(point.x(), rect.left() + radius, rect.right() - radius);
    const double cy = std::clamp(point.y(), rect.top() + radius, rect.bottom() - radius);
    return std::hypot(point.x() - cx, point.y() - cy) <= radius;
}

} // namespace

TEST(WelcomeShape, KeepsExactlyThePixelsWhoseCentresLieInTheRoundedCard)
{
    // At 1.5 the card becomes 105, 48, 555 × 834, still whole pixels, so the int casts below lose
    // nothing.
    for (const double scale : {1.0, 1.5, 2.0}) {
        const QRectF card{70, 32, 370, 556};
        const auto region = WelcomeShape::rounded(card, 30, scale);
        const QRectF pixels{card.topLeft() * scale, card.size() * scale};
        int wrong = 0;
        // Two pixels of margin on every side also catch a region that spills over the card.
        for (int y = int(pixels.top()) - 2; y < int(pixels.bottom()) + 2; ++y)
            for (int x = int(pixels.left()) - 2; x < int(pixels.right()) + 2; ++x)
                if (region.contains(QPoint{x, y}) != insideRounded(pixels, 30 * scale, {x + 0.5, y + 0.5}))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << scale;
        // The corners are cut and the straight edges are whole.
        EXPECT_FALSE(region.contains((card.topLeft() * scale).toPoint()));
        EXPECT_FALSE(region.contains(QPoint{int(pixels.right()) - 1, int(pixels.bottom()) - 1}));
        EXPECT_TRUE(region.contains(QPoint{int(pixels.left()), int(pixels.center().y())}));
        EXPECT_TRUE(region.contains(QPoint{int(pixels.center().x()), int(pixels.bottom()) - 1}));
    }
}

TEST(WelcomeShape, TakesInTheDeckLayersThatShow)
{
    // The card's column is 70 from the panel's left; layer n is 12·n lower and 6·n % smaller.
    const double top = 32;
    const QPoint belowCard{255, int(top) + 556 + 5};
    const QPoint lowestOfTwo{255, int(top) + 556 + 24 - 1};
    const QPoint underTheDeck{255, int(top) + 556 + 36 - 1};
    const QPoint beside{72, int(top) + 556 + 5}; // a smaller layer does not reach the card's side
    struct Case {
        int under;
        bool belowCard, lowestOfTwo, underTheDeck;
    };
    // The card ends at 588 and each layer adds 12: one layer reaches 600, past 593 but not 611;
    // two reach 612; three reach 624, past 623.
    const Case cases[] = {
        {0, false, false, false}, {1, true, false, false}, {2, true, true, false},
        {3, true, true, true},    {5, true, true, true},
    };
    for (const auto& [under, below, lowest, deepest] : cases) {
        for (const double scale : {1.0, 2.0}) {
            const auto shape = WelcomeShape::of(top, under, scale);
            const auto at = [&](QPoint point) { return shape.contains((QPointF(point) * scale).toPoint()); };
            EXPECT_EQ(at(belowCard), below) << under << " at " << scale;
            EXPECT_EQ(at(lowestOfTwo), lowest) << under << " at " << scale;
            EXPECT_EQ(at(underTheDeck), deepest) << under << " at " << scale;
            EXPECT_FALSE(at(beside)) << under << " at " << scale;
            EXPECT_TRUE(at({255, int(top) + 10})) << under << " at " << scale;
            EXPECT_FALSE(at({70, int(top)})) << under << " at " << scale;
        }
    }
}
