/*
 * Geometry of four-cornered outlines and the choice of the page among them. The signed cross
 * product underlies the area, the convexity test and the point test, where its sign tells the side
 * of an edge. choose combines these: it drops outlines that are not convex, keeps to the previous
 * page when one lies close to it, and otherwise counts the text centres each one holds. Corners
 * are compared index by index, so two outlines must be traced from the same corner for distance
 * and moved to make sense.
 */
#include "kit/phone/NowQuad.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plivok {

namespace {

double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

bool same(QPointF a, QPointF b)
{
    return a.x() == b.x() && a.y() == b.y();
}

// Tolerances for rounding error, in products of normalised coordinates; they would not suit pixel
// coordinates.
constexpr double straightTurn = 1e-9;
constexpr double onEdge = 1e-12;
constexpr double sameArea = 1e-9;

} // namespace

bool operator==(const NowQuad& a, const NowQuad& b)
{
    return same(a.topLeft, b.topLeft) && same(a.topRight, b.topRight) && same(a.bottomRight, b.bottomRight)
           && same(a.bottomLeft, b.bottomLeft);
}

NowQuad NowQuad::flipping(QPointF topLeft, QPointF topRight, QPointF bottomRight, QPointF bottomLeft)
{
    auto flip = [](QPointF p) { return QPointF(p.x(), 1 - p.y()); };
    return {flip(topLeft), flip(topRight), flip(bottomRight), flip(bottomLeft)};
}

// The shoelace formula; the sign of the sum depends only on the direction of tracing, so abs drops
// it.
double NowQuad::area() const
{
    const auto c = corners();
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i)
        sum += cross(c[i], c[(i + 1) % 4]);
    return std::abs(sum) / 2;
}

// Walks the four corners and asks that each turn the same way. A dented outline has three turns of
// one sign and one of the other, a crossed one two of each.
bool NowQuad::isConvex() const
{
    const auto c = corners();
    int positive = 0;
    int negative = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const double turn = cross(c[(i + 1) % 4] - c[i], c[(i + 2) % 4] - c[(i + 1) % 4]);
        // Written as a negation so that a NaN turn is refused as well.
        if (!(std::abs(turn) > straightTurn))
            return false;
        (turn > 0 ? positive : negative) += 1;
    }
    return positive == 4 || negative == 4;
}

double NowQuad::distance(const NowQuad& other) const
{
    const auto a = corners();
    const auto b = other.corners();
    double largest = 0;
    for (std::size_t i = 0; i < 4; ++i)
        largest = std::max(largest, std::hypot(a[i].x() - b[i].x(), a[i].y() - b[i].y()));
    return largest;
}

NowQuad NowQuad::moved(const NowQuad& other, double fraction) const
{
    // NaN is caught first because clamp would return it; the outline then stays where it is.
    const double t = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    auto between = [&](QPointF a, QPointF b) {
        return QPointF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t);
    };
    return {between(topLeft, other.topLeft), between(topRight, other.topRight), between(bottomRight, other.bottomRight),
            between(bottomLeft, other.bottomLeft)};
}

// The point is inside when it lies on the same side of each edge, whichever way the outline is
// traced. This holds for convex outlines only, which is why choose filters first.
bool NowQuad::contains(QPointF point) const
{
    const auto c = corners();
    int positive = 0;
    int negative = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const double side = cross(c[(k + 1) % 4] - c[k], point - c[k]);
        // A point on the line of an edge has no side there, so the other edges decide.
        if (std::abs(side) < onEdge)
            continue;
        (side > 0 ? positive : negative) += 1;
    }
    return positive == 0 || negative == 0;
}

std::optional<NowQuad> NowQuad::choose(const std::optional<NowQuad>& previous, std::span<const NowQuad> candidates,
                                       std::span<const QRectF> textBoxes)
{
    // A previous outline that is not convex is ignored, both for sticking and as a candidate.
    const bool usePrevious = previous && previous->isConvex();
    std::vector<NowQuad> pool;
    if (usePrevious)
        pool.push_back(*previous);
    for (const NowQuad& quad : candidates) {
        if (!quad.isConvex())
            continue;
        if (usePrevious && quad.distance(*previous) < stick)
            return quad; // the same page as before, whatever text it holds now
        pool.push_back(quad);
    }
    std::vector<QPointF> centres;
    centres.reserve(textBoxes.size());
    for (const QRectF& box : textBoxes)
        centres.emplace_back(box.x() + box.width() / 2, box.y() + box.height() / 2);
    auto held = [&](const NowQuad& quad) {
        return std::ranges::count_if(centres, [&](QPointF p) { return quad.contains(p); });
    };

    const NowQuad* best = nullptr;
    std::ptrdiff_t bestHeld = 0;
    for (const NowQuad& quad : pool) {
        const std::ptrdiff_t count = held(quad);
        // With 5 centres each, an outline of area 0.3 beats one of 0.4. Areas within sameArea
        // count as equal and the earlier one stays, which favours the previous page, first in the
        // pool.
        if (!best || count > bestHeld || (count == bestHeld && quad.area() < best->area() - sameArea)) {
            // Points into pool, which must not grow during this loop.
            best = &quad;
            bestHeld = count;
        }
    }
    if (!best || bestHeld == 0)
        return std::nullopt;
    return *best;
}

std::array<QPointF, 4> NowQuad::points(QSizeF size, double aspect) const
{
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0 && h > 0 && aspect > 0))
        return {};
    // Scales to cover the view. A 300 × 400 view with aspect 1 gives 400 × 400 and an x offset of
    // -50, so x = 0 maps to -50 and x = 1 to 350.
    const QSizeF scaled = w / h > aspect ? QSizeF(w, w / aspect) : QSizeF(h * aspect, h);
    const QPointF offset((w - scaled.width()) / 2, (h - scaled.height()) / 2);
    std::array<QPointF, 4> result;
    std::ranges::transform(corners(), result.begin(), [&](QPointF p) {
        return QPointF(p.x() * scaled.width() + offset.x(), p.y() * scaled.height() + offset.y());
    });
    return result;
}

} // namespace plivok
