/*
 * Turns a raw four-byte-per-pixel buffer into a grey bitmap of a requested size. `grey` flattens
 * the image to one grey byte per pixel, then averages rows and columns with box weights computed
 * once per axis. It runs `consistent` before reading a pixel; `premultiplied` checks nothing
 * itself, so a direct caller must bring a consistent image and coordinates inside it.
 */
#include "kit/phone/FoldPixels.h"

#include <algorithm>
#include <cmath>

namespace plivok::FoldPixels {

namespace {

struct Weight {
    int source = 0;
    double share = 0;
};

/// For each of `out` output cells over `in` input cells, the input cells it covers and the share of the
/// output cell each one fills.
std::vector<std::vector<Weight>> boxWeights(int in, int out)
{
    std::vector<std::vector<Weight>> weights(static_cast<std::size_t>(out));
    // Five cells into two give a step of 2.5: output 0 takes cells 0, 1 and 2 with shares 0.4, 0.4
    // and 0.2. When enlarging, the step is below 1 and an output cell may lie wholly in one input
    // cell.
    const double step = double(in) / out;
    for (int i = 0; i < out; ++i) {
        const double from = i * step;
        const double to = (i + 1) * step;
        // The clamps keep both indices inside the input even if rounding pushes an edge past its
        // end.
        const int first = std::clamp(int(std::floor(from)), 0, in - 1);
        const int last = std::clamp(int(std::ceil(to)) - 1, first, in - 1);
        for (int j = first; j <= last; ++j) {
            const double covered = std::min(to, j + 1.0) - std::max(from, double(j));
            if (covered > 0)
                weights[std::size_t(i)].push_back({j, covered / step});
        }
    }
    return weights;
}

} // namespace

bool consistent(const Fold::Image& image)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    const auto rowBytes = std::size_t(image.width) * 4; // both factors fit, and so does the product
    if (image.stride < rowBytes || image.pixels.size() < rowBytes)
        return false;
    // Every row but the last is a whole stride, the last at least a row of pixels.
    const std::size_t rowsBefore = std::size_t(image.height) - 1;
    // Dividing avoids the product of stride and rows, which could overflow. Width 2, height 3 and
    // stride 10 need 28 bytes: (28 - 8) / 2 = 10 passes, while 27 bytes give 9 and fail.
    return rowsBefore == 0 || image.stride <= (image.pixels.size() - rowBytes) / rowsBefore;
}

std::array<int, 3> premultiplied(const Fold::Image& image, int x, int y)
{
    const std::uint8_t* p = image.pixels.data() + std::size_t(y) * image.stride + std::size_t(x) * 4;
    const int alpha = p[3];
    // Adding 127 rounds to nearest: 201 at alpha 128 gives 101, where plain division would give
    // 100.
    auto times = [&](int c) { return (c * alpha + 127) / 255; };
    return {times(p[0]), times(p[1]), times(p[2])};
}

std::optional<std::vector<std::uint8_t>> grey(const Fold::Image& image, int width, int height)
{
    if (!consistent(image) || width <= 0 || height <= 0)
        return std::nullopt;
    std::vector<std::uint8_t> plane(std::size_t(image.width) * std::size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto [r, g, b] = premultiplied(image, x, y);
            plane[std::size_t(y) * std::size_t(image.width) + std::size_t(x)] =
                std::uint8_t(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
        }

    const auto across = boxWeights(image.width, width);
    const auto down = boxWeights(image.height, height);
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height));
    std::vector<double> row(std::size_t(image.width));
    for (int y = 0; y < height; ++y) {
        // The row is blended in floating point, so after the grey conversion rounding happens only
        // once more, when the output byte is stored.
        std::ranges::fill(row, 0.0);
        for (const Weight& w : down[std::size_t(y)]) {
            const std::uint8_t* source = plane.data() + std::size_t(w.source) * std::size_t(image.width);
            for (std::size_t x = 0; x < row.size(); ++x)
                row[x] += w.share * source[x];
        }
        for (int x = 0; x < width; ++x) {
            double value = 0;
            for (const Weight& w : across[std::size_t(x)])
                value += w.share * row[std::size_t(w.source)];
            out[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return out;
}

} // namespace plivok::FoldPixels
