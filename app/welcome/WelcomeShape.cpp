/*
 * Turns the card and its deck layers into one region of whole device pixels. The layout is worked
 * out in points within the panel, and only the rounding step scales it, so each shape is scaled
 * once before the regions are united.
 */
#include "app/welcome/WelcomeShape.h"

#include "app/ui/Look.h"
#include "app/ui/Poses.h"
#include "app/welcome/WelcomePlacement.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plivok {

namespace {
// The deck never shows more layers than this.
constexpr int deckLayers = 3;
} // namespace

QRegion WelcomeShape::rounded(const QRectF& rect, double radius, double scale)
{
    const QRectF area{rect.topLeft() * scale, rect.size() * scale};
    const double r = std::clamp(radius * scale, 0.0, std::min(area.width(), area.height()) / 2);
    std::vector<QRect> rows;
    for (int y = int(std::floor(area.top())); y < int(std::ceil(area.bottom())); ++y) {
        const double middle = y + 0.5;
        if (middle < area.top() || middle > area.bottom())
            continue;
        // How far the corners' arcs cut into this row.
        const double fromArc = std::max({area.top() + r - middle, middle - (area.bottom() - r), 0.0});
        // With r = 10 and a row 6 away from the arc's centre line, the cut is 10 - sqrt(100 - 36)
        // = 2 on either side. Between the corners fromArc is 0, and so is the cut.
        const double cut = r - std::sqrt(std::max(r * r - fromArc * fromArc, 0.0));
        // Column x counts when x + 0.5 lies inside: edges at 2 and 10 give columns 2 to 9.
        const int left = int(std::ceil(area.left() + cut - 0.5));
        const int right = int(std::floor(area.right() - cut - 0.5));
        if (right < left)
            continue;
        // Equal neighbouring rows share one rectangle. The list stays sorted from top to bottom
        // without overlaps, as setRects requires.
        if (!rows.empty() && rows.back().left() == left && rows.back().right() == right
            && rows.back().bottom() == y - 1)
            rows.back().setBottom(y);
        else
            rows.emplace_back(QPoint{left, y}, QPoint{right, y});
    }
    QRegion region;
    region.setRects(rows.data(), int(rows.size()));
    return region;
}

QRegion WelcomeShape::of(double top, int under, double scale)
{
    const QRectF card{WelcomePlacement::sideRoom, top, look::cardWidth, look::cardHeight};
    QRegion shape = rounded(card, look::cardRadius, scale);
    for (int n = 1; n <= std::min(under, deckLayers); ++n) {
        // As the deck draws a layer: smaller about the card's bottom centre, then lower.
        const auto pose = Poses::deckLayer(n, under);
        const QSizeF size = card.size() * pose.scale;
        const QRectF layer{card.center().x() - size.width() / 2, card.bottom() - size.height() + pose.dy, size.width(),
                           size.height()};
        shape = shape.united(rounded(layer, look::cardRadius * pose.scale, scale));
    }
    return shape;
}

} // namespace plivok
