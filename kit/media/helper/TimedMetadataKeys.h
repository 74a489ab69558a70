#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// The identifiers ("mdta/com.apple.quicktime.video-orientation" and the like) that each timed-metadata
/// track of a movie declares, read by a walker of its own so that a cleaned movie's check does not
/// share the cleaner's faults.
class TimedMetadataKeys {
public:
    /// One list per timed-metadata track, in file order; none when the movie's boxes cannot be read.
    [[nodiscard]] static std::optional<std::vector<std::vector<QString>>> read(std::span<const uint8_t> movie);
};

} // namespace plivok
