#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// What the frame choice knows of one camera frame.
struct NowScore {
    /// Seconds on the capture clock; only differences and order count.
    double time = 0;
    /// The frame's sharpness measure, 0 or more.
    double sharpness = 0;
    /// The quality of the face found in it, 0 to 1; nothing when no face was found.
    std::optional<double> face;
    /// The eyes' openness; nothing when it was not measured.
    std::optional<double> eyes;

    friend bool operator==(const NowScore&, const NowScore&) = default;
};

/// Which frames of a burst are its best moments, and which frame is best at a given time. A frame is
/// valued by its sharpness against the sharpest frame compared, and, with a face, by the face's quality
/// and how open its eyes are: closed eyes keep a quarter of the value.
namespace NowBest {

/// The least spacing in seconds between two chosen moments.
inline constexpr double gap = 0.4;
/// The most moments chosen from one burst.
inline constexpr std::int64_t count = 6;
/// The part of the best value that a moment must reach.
inline constexpr double floor = 0.7;

struct Moment {
    /// The frame's time less the origin given.
    double offset = 0;
    float score = 0;
    /// The frame's place in the scores given.
    std::size_t index = 0;

    friend bool operator==(const Moment&, const Moment&) = default;
};

/// The frame's value from 0 to 1, `sharpest` being the largest sharpness of the frames compared.
[[nodiscard]] double value(const NowScore& score, double sharpest);

/// Up to `most` local peaks of value that reach `floorPart` of the best, the highest first, each at least
/// `spacing` seconds from those taken before it; returned in the order of the scores. None for fewer than
/// three scores or when no frame is worth anything.
[[nodiscard]] std::vector<Moment> moments(std::span<const NowScore> scores, std::int64_t most = count,
                                          double origin = 0, double spacing = gap, double floorPart = floor);

/// The most valuable frame of those at most `window` seconds before `time`, the earlier one of equals; the
/// latest frame not after `time` when the window holds none, and the first frame when all come later.
/// Nothing for no scores.
[[nodiscard]] std::optional<std::size_t> best(std::span<const NowScore> scores, double time, double window);

} // namespace NowBest

} // namespace plivok
