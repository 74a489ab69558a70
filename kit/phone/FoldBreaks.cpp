#include "kit/phone/Fold.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plivok {

namespace {

using Line = std::int64_t;

struct Run {
    Line start = 0;
    Line end = 0; ///< exclusive
    [[nodiscard]] Line length() const { return end - start; }
};

struct Bands {
    std::vector<Run> quiet; ///< every blank run
    std::vector<Run> gaps;  ///< the blank runs that may take a cut
};

/// Blank runs at or below `level`, and those of them that are gaps: inside the image and not followed by a
/// speck, a short faint busy run that is more likely noise on paper than content.
Bands gaps(std::span<const float> busyness, int samples, float level)
{
    const Line n = std::ssize(busyness);
    auto isQuiet = [&](Line i) { return busyness[std::size_t(i)] <= level; }; // not a number is busy
    Bands bands;
    for (Line i = 0; i < n;) {
        if (!isQuiet(i)) {
            ++i;
            continue;
        }
        const Line start = i;
        while (i < n && isQuiet(i))
            ++i;
        bands.quiet.push_back({start, i});
    }
    struct Busy {
        Line length = 0;
        float peak = 0;
    };
    std::vector<Busy> after;
    std::vector<float> peaks;
    for (const Run& run : bands.quiet) {
        Busy busy;
        for (Line i = run.end; i < n && !isQuiet(i); ++i) {
            ++busy.length;
            busy.peak = std::max(busy.peak, busyness[std::size_t(i)]);
        }
        after.push_back(busy);
        if (busy.length > 0)
            peaks.push_back(busy.peak);
    }
    std::ranges::sort(peaks);
    const float half = peaks.empty() ? 0.0f : peaks[peaks.size() / 2] * 0.5f;
    const Line speck = samples < 32 ? 2 : samples / 16;
    for (std::size_t r = 0; r < bands.quiet.size(); ++r) {
        const Run& run = bands.quiet[r];
        const bool speckAfter = after[r].length <= speck && after[r].peak <= half;
        if (run.start > 0 && run.end < n && !speckAfter)
            bands.gaps.push_back(run);
    }
    return bands;
}

/// A level that adapts to faintly textured paper: four times the 10th percentile and a little, at most `quiet`.
float quietLevel(std::span<const float> busyness)
{
    if (busyness.empty())
        return Fold::quiet;
    std::vector<float> sorted(busyness.begin(), busyness.end());
    std::ranges::sort(sorted, [](float a, float b) { return std::isnan(b) ? !std::isnan(a) : a < b; });
    return std::min(sorted[sorted.size() / 10] * 4 + 2, Fold::quiet);
}

/// Cut positions from 0 to `n` with pieces of about `target` lines, each cut in a gap late enough in its
/// piece; through content only when forced. Nothing when the gaps do not allow it.
std::optional<std::vector<Line>> cutPositions(Line n, const std::vector<Run>& gaps, Line margin, bool force,
                                              Line target, double fallback)
{
    std::vector<Line> result{0};
    if (n <= target) {
        result.push_back(n);
        return result;
    }
    Line pos = 0;
    while (true) {
        const Line ideal = pos + target;
        const auto early = Line(std::ceil(double(pos) + 0.7 * double(target)));
        const auto late = Line(std::ceil(double(pos) + fallback * double(target)));
        struct Candidate {
            Line cut = 0;
            Line length = 0;
        };
        std::vector<Candidate> candidates;
        for (const Run& gap : gaps) {
            if (gap.start <= pos)
                continue;
            // At least two blank lines stay under the content above, at most `margin` over the content below.
            const Line c = gap.start + std::min<Line>(gap.length() / 2, 2);
            if (c > ideal)
                continue;
            candidates.push_back({std::min(std::max(c, gap.end - margin), ideal), gap.length()});
        }
        std::optional<Line> next;
        Line longest = 0;
        for (const Candidate& c : candidates)
            if (c.cut >= early)
                longest = std::max(longest, c.length);
        for (const Candidate& c : candidates)
            if (c.cut >= early && double(c.length) >= 0.6 * double(longest))
                next = std::max(next.value_or(c.cut), c.cut);
        if (!next)
            for (const Candidate& c : candidates)
                if (c.cut >= late)
                    next = std::max(next.value_or(c.cut), c.cut);
        if (!next && force)
            next = ideal;
        if (!next || *next <= pos || result.size() > std::size_t(Fold::maxPieces))
            return std::nullopt;
        result.push_back(*next);
        pos = *next;
        if (n - pos <= target) {
            result.push_back(n);
            return result;
        }
    }
}

} // namespace

Fold::Breaks::Breaks(const Profile& profile, int pieces, int samples)
    : Breaks(profile.plainBackground ? find(profile.busyness, pieces, samples)
                                     : Breaks{evenCuts(std::max(pieces, 1)), false})
{
}

Fold::Breaks Fold::Breaks::find(std::span<const float> busyness, int pieces, int samples)
{
    Breaks fallback{evenCuts(std::max(pieces, 1)), false};
    const Line n = std::ssize(busyness);
    if (pieces < 2 || n < Line{8} * pieces)
        return fallback;
    const Bands six = gaps(busyness, samples, quiet);
    Line margin = 0;
    if (!six.quiet.empty() && six.quiet.front().start == 0)
        margin = std::min<Line>(six.quiet.front().length(), std::max(samples, 0));
    margin = std::max<Line>(margin, 1);
    if (std::ssize(six.gaps) < Line{5} * pieces)
        return fallback;

    const std::vector<Run> adaptive = gaps(busyness, samples, quietLevel(busyness)).gaps;
    std::vector<Line> lengths;
    for (const Run& gap : adaptive)
        lengths.push_back(gap.length());
    std::ranges::sort(lengths);
    const Line q = lengths.empty() ? 0 : lengths[lengths.size() / 4];
    std::vector<Run> big;
    for (const Run& gap : adaptive)
        if (gap.length() >= std::max(2 * q, q + 3))
            big.push_back(gap);

    const double x = double(n) / pieces;
    struct Pass {
        const std::vector<Run>* gaps;
        bool force;
        double fallback;
    };
    const Pass passes[] = {{&big, false, 0.5}, {&six.gaps, false, 0.7}, {&six.gaps, true, 0.7}};
    for (const Pass& pass : passes) {
        if (pass.gaps == &big && big.empty()) // the first pass is only for big gaps
            continue;
        for (auto target = Line(std::ceil(x)); double(target) <= 1.25 * x; ++target) {
            const auto found = cutPositions(n, *pass.gaps, margin, pass.force, target, pass.fallback);
            if (found && std::ssize(*found) - 1 <= pieces) {
                std::vector<double> fractions;
                for (const Line position : *found)
                    fractions.push_back(double(position) / double(n));
                return {std::move(fractions), true};
            }
        }
    }
    return fallback;
}

} // namespace plivok
