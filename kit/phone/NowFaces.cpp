/*
 * Turns an eye's outline into a height-to-width ratio, and that ratio into a share between closed
 * and open.
 */
#include "kit/phone/NowFaces.h"

#include <algorithm>
#include <cmath>

namespace plivok::NowFaces {

double openness(std::span<const QPointF> outline)
{
    if (outline.size() < 4)
        return 0;
    const auto [left, right] = std::ranges::minmax(outline, {}, &QPointF::x);
    const auto [top, bottom] = std::ranges::minmax(outline, {}, &QPointF::y);
    const double width = right.x() - left.x();
    if (!(width > 0))
        return 0;
    return (bottom.y() - top.y()) / width;
}

double eyes(double openness)
{
    // clamp would hand a NaN back unchanged.
    if (std::isnan(openness))
        return 0;
    // An openness of 0.18 gives 0.06 / 0.12 = 0.5.
    return std::clamp((openness - closed) / (open - closed), 0.0, 1.0);
}

} // namespace plivok::NowFaces
