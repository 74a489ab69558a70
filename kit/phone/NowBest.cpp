/*
 * Values frames relative to one another and picks from them. `moments` and `best` first take the
 * largest sharpness of the whole span, then pass it to `value`, so a frame's value changes with
 * its companions and results for different spans are not comparable. In `best` that includes
 * frames outside the window.
 */
#include "kit/phone/NowBest.h"

#include "kit/phone/NowFaces.h"

#include <algorithm>
#include <cmath>

namespace plivok::NowBest {

namespace {

double sharpestOf(std::span<const NowScore> scores)
{
    double sharpest = 0;
    for (const auto& score : scores)
        sharpest = std::max(sharpest, score.sharpness);
    return sharpest;
}

} // namespace

double value(const NowScore& score, double sharpest)
{
    // With no sharpness anywhere the ratio would be 0 / 0, so it counts as 0.
    const double sharp = sharpest > 0 ? std::min(score.sharpness / sharpest, 1.0) : 0.0;
    if (!score.face)
        return sharp;
    const double face = std::isnan(*score.face) ? 0.0 : std::clamp(*score.face, 0.0, 1.0);
    // Unmeasured eyes cost nothing. Face 0.8 and sharpness 0.5 give 0.36 + 0.275 = 0.635; an eye
    // value of 0 leaves about 0.159.
    const double eyes = score.eyes ? NowFaces::eyes(*score.eyes) : 1.0;
    return (0.25 + 0.75 * eyes) * (0.45 * face + 0.55 * sharp);
}

std::vector<Moment> moments(std::span<const NowScore> scores, std::int64_t most, double origin, double spacing,
                            double floorPart)
{
    if (scores.size() < 3)
        return {};
    const double sharpest = sharpestOf(scores);
    std::vector<double> values;
    values.reserve(scores.size());
    for (const auto& score : scores)
        values.push_back(value(score, sharpest));
    const double top = *std::ranges::max_element(values);
    if (!(top > 0))
        return {};

    // Equal neighbours do not rule each other out, so every frame of a flat top is a peak.
    std::vector<std::size_t> peaks;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The -1 stands below any value, so the first and last frames can be peaks too.
        const double before = i > 0 ? values[i - 1] : -1.0;
        const double after = i + 1 < values.size() ? values[i + 1] : -1.0;
        if (before <= values[i] && after <= values[i] && floorPart * top <= values[i])
            peaks.push_back(i);
    }
    // Highest first; equal values keep their order.
    std::ranges::sort(
        peaks, [&](std::size_t a, std::size_t b) { return values[a] != values[b] ? values[a] > values[b] : a < b; });

    std::vector<std::size_t> chosen;
    // Greedy from the top: peaks of 0.8, 1.0 and 0.9 at 0, 0.3 and 0.6 s with 0.4 s spacing leave
    // only the middle one. Flat tops are thinned here as well.
    for (const std::size_t peak : peaks) {
        if (std::int64_t(chosen.size()) >= most)
            continue;
        const bool crowded = std::ranges::any_of(
            chosen, [&](std::size_t taken) { return std::abs(scores[peak].time - scores[taken].time) < spacing; });
        if (!crowded)
            chosen.push_back(peak);
    }
    std::ranges::sort(chosen);

    std::vector<Moment> result;
    result.reserve(chosen.size());
    for (const std::size_t index : chosen)
        result.push_back({scores[index].time - origin, float(values[index]), index});
    return result;
}

std::optional<std::size_t> best(std::span<const NowScore> scores, double time, double window)
{
    if (scores.empty())
        return std::nullopt;
    // This keeps the last match in the span, which is the latest frame only if the scores are in
    // time order.
    std::optional<std::size_t> latestBefore;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (scores[i].time <= time)
            latestBefore = i;
    }
    if (!latestBefore)
        return 0;
    const double sharpest = sharpestOf(scores);
    std::optional<std::size_t> chosen;
    double chosenValue = 0;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // Both ends count: time 10 and window 0.5 admit 9.5 and 10.
        if (!(scores[i].time <= time && scores[i].time >= time - window))
            continue;
        const double worth = value(scores[i], sharpest);
        if (!chosen || worth > chosenValue) {
            chosen = i;
            chosenValue = worth;
        }
    }
    return chosen ? chosen : latestBefore;
}

} // namespace plivok::NowBest
