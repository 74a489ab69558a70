/*
 * Fits a straight line through the last stretch of a drag and returns its slope. Times are
 * measured back from the newest sample; now serves only to tell whether the finger has rested
 * since.
 */
#include "kit/phone/Fling.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace plivok::Fling {

namespace {

constexpr double rested = 0.04;
constexpr double span = 0.1;
constexpr double shortest = 0.008;
/// The weight of the oldest sample within the span is 1 − this.
constexpr double fade = 0.75;

} // namespace

double velocity(std::span<const std::pair<double, double>> samples, double now)
{
    if (samples.empty())
        return 0;
    const double last = samples.back().first;
    if (now - last > rested)
        return 0;
    std::vector<std::pair<double, double>> kept;
    std::ranges::copy_if(samples, std::back_inserter(kept), [&](const auto& s) { return last - s.first <= span; });
    // Fewer than two samples, or under 8 ms from first to last, make no usable slope.
    if (kept.size() < 2 || last - kept.front().first < shortest)
        return 0;

    double weights = 0;
    double meanTime = 0;
    double meanValue = 0;
    for (const auto& [t, x] : kept) {
        // The newest sample weighs 1, one 0.05 s older 0.625 and one 0.1 s older 0.25.
        const double w = 1 - fade * (last - t) / span;
        weights += w;
        meanTime += w * t;
        meanValue += w * x;
    }
    meanTime /= weights;
    meanValue /= weights;
    double stt = 0;
    double stx = 0;
    for (const auto& [t, x] : kept) {
        const double w = 1 - fade * (last - t) / span;
        stt += w * (t - meanTime) * (t - meanTime);
        stx += w * (t - meanTime) * (x - meanValue);
    }
    return stt > 0 ? stx / stt : 0.0;
}

} // namespace plivok::Fling
