#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/CleanHEIF.h"
#include "kit/media/CleanOutput.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace plivok {

/// Removes location, device and owner metadata from MP4 and QuickTime movies by same-length overwrites:
/// metadata boxes become free boxes, the movie's QuickTime metadata keeps only its creation date and
/// playback intent, and timed-metadata tracks that may carry a location are blanked with their samples.
/// Padding is zeroed wherever it is met, and a top-level box that is not the movie's own structure is
/// blanked whole. The file keeps its length, its media data and every chunk offset.
namespace CleanMovie {

struct Counts {
    std::int64_t removed = 0; ///< timed-metadata tracks blanked
    std::int64_t kept = 0;    ///< timed-metadata tracks kept, all their keys being allowed
};

struct Result {
    CleanOutput output; ///< patched, without truncation
    std::int64_t removedTracks = 0;
    std::int64_t keptTracks = 0;
};

inline constexpr std::array<std::string_view, 3> blankedBoxes{"udta", "meta", "uuid"};
inline constexpr std::array<std::string_view, 2> keptQuickTimeKeys{
    "com.apple.quicktime.creationdate", "com.apple.quicktime.full-frame-rate-playback-intent"};
inline constexpr std::array<std::string_view, 5> keptTimedMetadataKeys{
    "mdta/com.apple.quicktime.cinematic-audio", "mdta/com.apple.quicktime.video-orientation",
    "mdta/com.apple.quicktime.live-photo-info", "mdta/com.apple.quicktime.scene-illuminance",
    "mdta/com.apple.quicktime.segment-identifier"};

/// Throws CleanError.
Result clean(ByteView data);
/// The patches for one movie box; counts the timed-metadata tracks it keeps and removes.
std::vector<CleanOutput::Patch> cleanMoov(ByteView data, const CleanHEIF::Box& moov, bool fragmented, Counts& counts);

/// The QuickTime metadata box rebuilt to its own length, or nothing when it should go whole.
std::optional<QByteArray> filteredMeta(ByteView data, const CleanHEIF::Box& meta);
std::optional<QString> handlerType(ByteView data, const CleanHEIF::Box& track);
/// The identifiers ("namespace/key") a timed-metadata track declares, or nothing when they cannot be told.
std::optional<std::set<QString>> timedMetadataKeys(ByteView data, const CleanHEIF::Box& track);
/// Blanks metadata boxes of a track and of its media box.
std::vector<CleanOutput::Patch> cleanContainer(ByteView data, const CleanHEIF::Box& box);
/// The byte ranges of a track's chunks.
std::vector<CleanOutput::Range> sampleRanges(ByteView data, const CleanHEIF::Box& track);

} // namespace CleanMovie
} // namespace plivok
