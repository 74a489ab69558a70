/*
 * Finds abrupt changes by comparing neighbouring samples and holding each change against the
 * median of those around it. A cut found this way lies midway between two samples, so its time is
 * only as fine as the sampling. Its sample index leads back to that pair, which can then be handed
 * over for narrowing by probes.
 */
#include "kit/phone/SceneCuts.h"

#include "kit/phone/StableOrder.h"

#include <algorithm>
#include <cmath>

namespace plivok::SceneCuts {

namespace {

/// Candidates on each side of one that set its local level.
constexpr std::ptrdiff_t reach = 6;
constexpr float leastSize = 0.3f;
constexpr float levelFactor = 3.0f;
constexpr float levelMargin = 0.05f;
/// No cut this close to either end of the video.
constexpr double edge = 0.4;
/// Of two cuts closer than this, only the stronger stays.
constexpr double closest = 0.8;
// Ends the search even if the probes narrow the interval very slowly.
constexpr int mostProbes = 24;

} // namespace

// Halved because moved mass counts twice: 0.2 leaving one bin and entering another sums to 0.4,
// which gives 0.2.
float difference(std::span<const float> a, std::span<const float> b)
{
    const std::size_t count = std::min(a.size(), b.size());
    float sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += std::abs(a[i] - b[i]);
    return sum * 0.5f;
}

std::vector<Cut> cuts(std::span<const Sample> samples, double duration)
{
    const std::size_t n = samples.size();
    // Two samples give a single candidate, which is its own median and so could never stand out.
    if (n < 3)
        return {};
    std::vector<Cut> candidates;
    candidates.reserve(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        candidates.push_back({(samples[i].time + samples[i + 1].time) * 0.5,
                              difference(samples[i].colors, samples[i + 1].colors), i + 1});

    std::vector<Cut> result;
    std::vector<float> window;
    const auto count = std::ssize(candidates);
    for (std::ptrdiff_t k = 0; k < count; ++k) {
        const Cut& candidate = candidates[k];
        window.clear();
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(k - reach, 0); j < std::min(k + reach + 1, count); ++j)
            window.push_back(candidates[j].size);
        std::ranges::sort(window);
        // The median of up to 13 sizes, the candidate included, is hardly raised by one spike.
        // With a level of 0.1 a cut needs more than 3 * 0.1 + 0.05 = 0.35; in a still scene the
        // fixed least size of 0.3 decides.
        const float level = window[window.size() / 2];
        if (!(candidate.size > leastSize && candidate.size > levelFactor * level + levelMargin && candidate.time > edge
              && candidate.time < duration - edge))
            continue;
        // A replacement is later than the cut it replaces, so the distance to the cut before that
        // only grows and the minimum spacing holds. Of two equal sizes the earlier stays.
        if (!result.empty() && candidate.time - result.back().time < closest) {
            if (candidate.size > result.back().size)
                result.back() = candidate;
        } else {
            result.push_back(candidate);
        }
    }
    return result;
}

// Goes from strongest to weakest, so a cut gives way only to ones already kept. With gap 1, cuts
// at 0, 0.6 and 1.2 leave just the middle one if it is the strongest, but both outer ones if it is
// the weakest.
std::vector<Cut> spaced(std::span<const Cut> cuts, double gap)
{
    const std::vector<Cut> all(cuts.begin(), cuts.end());
    std::vector<std::size_t> kept;
    // A size that is not a number ranks last, so the order stays a strict one.
    auto strength = [&](std::size_t i) { return std::isnan(all[i].size) ? -INFINITY : all[i].size; };
    for (const std::size_t i :
         stableOrder(all.size(), [&](std::size_t a, std::size_t b) { return strength(a) > strength(b); }))
        if (std::ranges::all_of(kept, [&](std::size_t k) { return std::abs(all[i].time - all[k].time) >= gap; }))
            kept.push_back(i);
    const std::vector<Cut> strongest = inOrder(all, kept);
    return inOrder(strongest, stableOrder(strongest.size(), [&](std::size_t a, std::size_t b) {
                       return strongest[a].time < strongest[b].time;
                   }));
}

// The samples and the probe are taken by value so that they live in the coroutine across its
// suspensions. Throughout, `lo` is a time that looks like the scene before and `hi` one that looks
// like the scene after.
Task<double> refine(Sample before, Sample after, double frame, Probe probe)
{
    double lo = before.time;
    double hi = after.time;
    for (int probes = 0; probes < mostProbes && hi - lo > 0.5 * frame; ++probes) {
        // Wide intervals are split a quarter frame past the middle, narrow ones half a frame
        // before `hi`. With frame 0.04, 1.0 to 1.2 probes 1.11 and 1.0 to 1.08 probes 1.06.
        const double at = hi - lo > 2.5 * frame ? (lo + hi) * 0.5 + 0.25 * frame : hi - 0.5 * frame;
        const std::optional<Sample> seen = co_await probe(at);
        // A probe answers with its frame's own time, which may fall on a bound already known;
        // going on would then narrow nothing.
        if (!seen || !(seen->time > lo + 0.02 * frame && seen->time < hi - 0.02 * frame))
            break;
        // A probe that still looks like the scene before moves the lower bound.
        if (difference(seen->colors, after.colors) >= difference(seen->colors, before.colors))
            lo = seen->time;
        else
            hi = seen->time;
    }
    co_return hi + 0.4 * frame;
}

} // namespace plivok::SceneCuts
