/*
 * Pages through items in quads, lays one quad out in rows, and turns a pinch into a progress from
 * 0 to 1. The pinch functions pass that progress on: it opens the range of visible positions and
 * sets how far each item has moved, and on release it goes to 0 or 1. Nothing is remembered
 * between calls, so the caller keeps the quad's start and the progress.
 */
#include "kit/phone/Quad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace plivok::Quad {

namespace {

using Wide = std::int64_t; // every sum of two ints fits, so paging never overflows

double usableRatio(double ratio)
{
    return ratio > 0 && std::isfinite(ratio) ? ratio : 1.0;
}

} // namespace

bool allows(int count)
{
    return count >= 2;
}

// Starts need not be multiples of four: among 10 items index 3 starts at 3, while index 8 is
// pulled back to 6 so that the quad stays full.
int start(int index, int count)
{
    return std::min(std::max(index, 0), static_cast<int>(std::max<Wide>(Wide{count} - capacity, 0)));
}

Window window(int start, int count)
{
    // A start past the end gives an empty window: start 9 of 7 items becomes 7 to 7.
    const int lo = std::min(std::max(start, 0), count);
    return {lo, static_cast<int>(std::min<Wide>(Wide{lo} + capacity, count))};
}

// The last step forward is shortened to keep the quad full, so the way back differs: 10 items page
// forward through 0, 4, 6 and backward through 6, 2, 0. A direction of 0 pages backward.
std::optional<int> page(int start, int direction, int count)
{
    const Wide s = start;
    const Wide n = count;
    if (direction > 0) {
        if (s + capacity >= n)
            return std::nullopt;
        return static_cast<int>(std::min(std::max<Wide>(n - capacity, 0), std::max<Wide>(s + capacity, 0)));
    }
    if (s <= 0)
        return std::nullopt;
    return static_cast<int>(std::max<Wide>(s - capacity, 0));
}

std::vector<QRectF> frames(std::span<const double> ratios, const QRectF& in, double spacing)
{
    const double width = in.width();
    const double height = in.height();
    const auto used = ratios.first(std::min<std::size_t>(ratios.size(), capacity));
    // The negated comparisons also turn away a width or height that is not a number.
    if (used.empty() || !(width > 0) || !(height > 0))
        return {};
    const std::size_t rows = (used.size() + 1) / 2;
    const double between = double(rows - 1) * spacing;
    // A spacing that leaves no room for a pair, or for the rows above one another, would give
    // rectangles of negative size.
    if (!std::isfinite(spacing) || (used.size() >= 2 && spacing >= width) || (rows > 1 && between >= height))
        return {};

    std::vector<double> r(used.size());
    std::ranges::transform(used, r.begin(), usableRatio);
    auto inRow = [&](std::size_t row) { return std::min<std::size_t>(r.size() - 2 * row, 2); };

    std::vector<double> heights(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t first = 2 * row;
        // A pair shares the height at which it fills the width: two squares in 408 with spacing 8
        // get (408 - 8) / 2 = 200. A lone item below is also held to the height of the row above,
        // so it never looks larger than its neighbours.
        if (inRow(row) == 2)
            heights[row] = (width - spacing) / (r[first] + r[first + 1]);
        else if (row == 0)
            heights[row] = std::min(height, width / r[first]);
        else
            heights[row] = std::min(width / r[first], heights[row - 1]);
    }
    double total = 0;
    for (const double h : heights)
        total += h;
    // Only the items shrink, not the spacing. Widths are later taken from these heights, so the
    // ratios survive, and the total is summed again because the centring below needs the reduced
    // one.
    if (between + total > height) {
        const double factor = std::max(height - between, 0.0) / total;
        total = 0;
        for (double& h : heights) {
            h *= factor;
            total += h;
        }
    }

    std::vector<QRectF> result;
    result.reserve(r.size());
    double y = in.y() + (height - total - between) * 0.5;
    double rowX = in.x();
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t first = 2 * row;
        const double h = heights[row];
        // A lone item in a later row keeps the row above's left edge instead of being centred.
        if (row == 0 || inRow(row) == 2) {
            double rowWidth = double(inRow(row) - 1) * spacing;
            for (std::size_t i = first; i < first + inRow(row); ++i)
                rowWidth += r[i] * h;
            rowX = in.x() + (width - rowWidth) * 0.5;
        }
        double x = rowX;
        for (std::size_t i = first; i < first + inRow(row); ++i) {
            result.emplace_back(x, y, r[i] * h, h);
            x += r[i] * h + spacing;
        }
        y += h + spacing;
    }
    return result;
}

// Offsets 0 and 1 start at once, and each further item waits 0.1 more, up to 0.3. At offset 3 the
// delay is 0.2, so progress 0.6 gives 0.4 / 0.8 = 0.5.
double stagger(int offset, double progress)
{
    const double distance = std::abs(double(offset));
    const double delay = std::min(0.1 * std::max(distance - 1, 0.0), 0.3);
    return std::clamp((progress - delay) / (1 - delay), 0.0, 1.0);
}

double spread(double progress)
{
    return progress <= 0 ? 1.0 : 1 + 3 * std::min(progress, 1.0);
}

// Both ends move linearly from the focused position: position 5 with a quad at 4 of 10 items gives
// 4.5 to 6 at progress 0.5 and 4 to 7 at 1. Without a start, the position itself is used, held
// where a full quad fits.
Span visibleRange(std::optional<int> start, int count, double position, double progress)
{
    const double c = std::clamp(progress, 0.0, 1.0);
    const double m = count > 0 ? double(std::min(count, capacity)) : 1.0;
    const double q =
        start ? double(*start) : std::min(std::max(double(count) - capacity, 0.0), std::max(position, 0.0));
    const double a = position + c * (q - position);
    const double b = position + c * (q + m - 1 - position);
    return {std::min(a, b), std::max(a, b)};
}

double presence(double position, Span range)
{
    return std::clamp(std::min(range.hi - position, position - range.lo) + 1, 0.0, 1.0);
}

// Logarithmic, so equal factors count equally wherever the pinch stands. Halving the scale adds
// 1.25, so about 0.57 covers the whole way from 0; an unusable scale leaves the progress at
// `from`.
double progress(double from, double scale)
{
    if (scale > 0 && std::isfinite(scale))
        return std::clamp(from - 1.25 * std::log2(scale), 0.0, 1.0);
    return std::clamp(from, 0.0, 1.0);
}

// Velocity can outweigh position: 0.4 moving at 1 projects to 0.58 and settles at 1.
double target(double progress, double velocity)
{
    return progress + 0.18 * velocity >= 0.5 ? 1.0 : 0.0;
}

} // namespace plivok::Quad
