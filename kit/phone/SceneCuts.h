#pragma once

#include "base/Task.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// Scene cuts of a video from colour samples of its frames: where the picture changes much more than it
/// usually does around there, thinned to a minimum spacing, and one cut narrowed to the frame by probing.
namespace SceneCuts {

struct Sample {
    double time = 0;
    std::vector<float> colors; ///< any description of the frame's colours, compared element by element
    friend bool operator==(const Sample&, const Sample&) = default;
};

struct Cut {
    double time = 0;
    float size = 0;         ///< how strong the change is
    std::size_t sample = 0; ///< the index of the first sample after the cut
    friend bool operator==(const Cut&, const Cut&) = default;
};

/// The sample of the frame at or near a time, with the frame's own time, or nothing.
using Probe = std::function<Task<std::optional<Sample>>(double time)>;

/// Half the summed absolute difference over the elements both lists have: for two normalised histograms,
/// the share of colour mass that moved.
[[nodiscard]] float difference(std::span<const float> a, std::span<const float> b);
/// Cuts between samples in time order, of a video `duration` seconds long, in time order. None close to
/// either end, and of two within 0.8 s only the stronger.
[[nodiscard]] std::vector<Cut> cuts(std::span<const Sample> samples, double duration);
/// The strongest cuts, no two closer than `gap` seconds, in time order.
[[nodiscard]] std::vector<Cut> spaced(std::span<const Cut> cuts, double gap);
/// A time inside the first frame after the cut that lies between `before` and `after`, found by probing
/// frames one at a time, at most 24 of them.
[[nodiscard]] Task<double> refine(Sample before, Sample after, double frame, Probe probe);

} // namespace SceneCuts

} // namespace plivok
