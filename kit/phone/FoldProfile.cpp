#include "kit/phone/Fold.h"

#include "kit/phone/FoldPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace plivok {

namespace {

/// Two neighbouring lines are alike when they differ by at most this many grey levels per sample.
constexpr int alikeLevels = 2;
/// A reference line is plain when no two neighbouring samples on it differ by more than this.
constexpr int plainStep = 12;
/// Alike pairs in a row needed for a background line.
constexpr int leastRun = 3;

/// The mean of the fullest of 32 bins of 8 grey levels, the lowest bin among equally full ones.
float dominantLevel(const std::vector<std::uint8_t>& values)
{
    std::array<int, 32> counts{};
    std::array<std::int64_t, 32> sums{};
    for (const std::uint8_t v : values) {
        ++counts[v / 8];
        sums[v / 8] += v;
    }
    const auto fullest = std::ranges::max_element(counts) - counts.begin();
    return counts[fullest] == 0 ? 0.0f : float(double(sums[fullest]) / counts[fullest]);
}

} // namespace

Fold::Profile::Profile(const Image& image, Axis axis, int samples)
{
    if (image.width <= 0 || image.height <= 0 || samples <= 0)
        return;
    const double ratio = axis == Axis::rows ? double(image.width) / image.height : double(image.height) / image.width;
    // Bounded before it becomes an integer: a huge ratio or sample count never reaches the conversion.
    const int lines = int(std::round(std::clamp(samples * ratio, 1.0, double(mostLines))));
    if (std::int64_t{lines} * samples > mostBytes)
        return; // the bitmap cannot be made
    const bool rows = axis == Axis::rows;
    const auto bitmap = FoldPixels::grey(image, rows ? lines : samples, rows ? samples : lines);
    if (!bitmap)
        return;
    const std::size_t s = std::size_t(samples);
    // Sample j of line k.
    auto at = [&](int k, std::size_t j) -> int {
        return rows ? (*bitmap)[j * std::size_t(lines) + std::size_t(k)] : (*bitmap)[std::size_t(k) * s + j];
    };

    std::vector<float> reference(s);
    int bestRun = 0;
    int bestEnd = 0;
    for (int k = 1, run = 0; k < lines; ++k) {
        std::int64_t difference = 0;
        for (std::size_t j = 0; j < s; ++j)
            difference += std::abs(at(k, j) - at(k - 1, j));
        run = difference <= std::int64_t{alikeLevels} * samples ? run + 1 : 0;
        if (run > bestRun) {
            bestRun = run;
            bestEnd = k;
        }
    }
    if (bestRun >= leastRun) {
        const int line = bestEnd - bestRun + 1 + bestRun / 2;
        plainBackground = true;
        for (std::size_t j = 0; j < s; ++j) {
            reference[j] = float(at(line, j));
            if (j > 0 && std::abs(at(line, j) - at(line, j - 1)) > plainStep)
                plainBackground = false;
        }
    } else {
        std::vector<std::uint8_t> column(static_cast<std::size_t>(lines));
        for (std::size_t j = 0; j < s; ++j) {
            for (int k = 0; k < lines; ++k)
                column[std::size_t(k)] = std::uint8_t(at(k, j));
            reference[j] = dominantLevel(column);
        }
    }

    busyness.reserve(std::size_t(lines));
    for (int k = 0; k < lines; ++k) {
        double sum = 0;
        for (std::size_t j = 0; j < s; ++j)
            sum += std::abs(at(k, j) - reference[j]);
        busyness.push_back(float(sum / samples));
    }
}

} // namespace plivok
