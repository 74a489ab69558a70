/*
 * Turns page state and measured sizes into offsets and heights; each result depends on the
 * arguments alone, so calls need no order.
 */
#include "app/ui/Paging.h"

#include <algorithm>
#include <cmath>

namespace plivok::Paging {

double targetHeight(bool deeper, double firstHeight, double secondHeight)
{
    if (!deeper)
        return firstHeight;
    return secondHeight > 0 ? secondHeight : firstHeight;
}

double toDevicePixels(double height, double scale)
{
    // Written as a negation so that NaN is caught along with zero and negative scales, which the
    // division below could not use.
    if (!(scale > 0))
        scale = 2;
    // A height of 100.3 at scale 2 is 200.6 device pixels, rounded to 201, so 100.5 is returned.
    return std::round(height * scale) / scale; // std::round takes halves away from zero
}

PagerOffsets pagerOffsets(bool deeper, double width, bool reduceMotion)
{
    if (reduceMotion)
        return {0, -width};
    return {deeper ? -width : 0, 0};
}

TabOffsets tabOffsets(bool showsSecond, double width)
{
    return showsSecond ? TabOffsets{-width, 0} : TabOffsets{0, width};
}

double layerHeight(std::optional<int> current, std::span<const Layer> children)
{
    if (!current)
        return 0;
    for (const auto& child : children) {
        if (child.layer == current)
            return child.height;
    }
    return 0;
}

double cappedHeight(double maxHeight, double contentHeight)
{
    return std::min(maxHeight, std::max(1.0, contentHeight));
}

bool cappedScrolls(double maxHeight, double contentHeight)
{
    return contentHeight > maxHeight;
}

} // namespace plivok::Paging
