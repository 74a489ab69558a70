/*
 * Scores a grey plane by sampling it: the layout is checked once, then a square patch around each
 * of five points is run through a Laplacian and the patch variances are averaged. Flat or blurred
 * areas give small responses and so a low score, crisp edges a high one. The checks come before
 * the first pixel is read, since the pixel accessor has none of its own.
 */
#include "kit/phone/NowSharpness.h"

#include "base/Checked.h"

#include <algorithm>
#include <array>
#include <utility>

namespace plivok::NowSharpness {

namespace {

constexpr std::array<std::pair<double, double>, 5> centres{
    {{0.5, 0.5}, {0.3, 0.3}, {0.7, 0.3}, {0.3, 0.7}, {0.7, 0.7}}};

constexpr std::int64_t smallestSide = 8;

bool holds(std::span<const std::uint8_t> plane, std::int64_t width, std::int64_t height, std::int64_t rowBytes)
{
    if (rowBytes < width)
        return false;
    try {
        // The last row needs no padding: 10 rows of 12 bytes with a width of 10 need 9 * 12 + 10 =
        // 118 bytes, not 120.
        const auto needed = checkedAdd(checkedMul(height - 1, rowBytes), width);
        return std::uint64_t(needed) <= plane.size();
    } catch (const ArithmeticError&) {
        return false;
    }
}

} // namespace

double measure(std::span<const std::uint8_t> plane, std::int64_t width, std::int64_t height, std::int64_t rowBytes)
{
    // Room for the smallest patch and its border first, so that nothing below can overflow.
    if (width < smallestSide + 2 || height < smallestSide + 2 || !holds(plane, width, height, rowBytes))
        return 0;
    // Two pixels are left for the border: a 640 × 480 plane gives 96, a 50 × 40 one 38.
    const std::int64_t s = std::min({width - 2, height - 2, side});
    const std::int64_t half = s / 2;
    const double n = double(s * s);
    const auto at = [&](std::int64_t x, std::int64_t y) { return int(plane[std::size_t(y * rowBytes + x)]); };

    double total = 0;
    for (const auto& [fx, fy] : centres) {
        const auto cx = std::int64_t(fx * double(width));
        const auto cy = std::int64_t(fy * double(height));
        // The patch and its one-pixel border stay inside the plane.
        const std::int64_t x0 = std::min(std::max(cx - half, std::int64_t{1}), width - s - 1);
        // On a 100-pixel side with a 96-pixel patch, a start of -18 becomes 1 and one of 22
        // becomes 3, so patches of a small plane overlap.
        const std::int64_t y0 = std::min(std::max(cy - half, std::int64_t{1}), height - s - 1);
        double sum = 0;
        double squares = 0;
        for (std::int64_t y = y0; y < y0 + s; ++y) {
            for (std::int64_t x = x0; x < x0 + s; ++x) {
                const int laplacian = 4 * at(x, y) - at(x - 1, y) - at(x + 1, y) - at(x, y - 1) - at(x, y + 1);
                sum += laplacian;
                squares += double(laplacian) * laplacian;
            }
        }
        const double mean = sum / n;
        total += squares / n - mean * mean;
    }
    return total / double(centres.size());
}

} // namespace plivok::NowSharpness
