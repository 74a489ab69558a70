#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/CleanOutput.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace plivok {

/// Removes personal metadata from JPEG files, multi-picture files (an HDR gain map after the primary image)
/// included, without decoding. Every change is a same-length overwrite: a segment that goes becomes a
/// zero-filled comment of its old length, so every offset in the file, the multi-picture index's among
/// them, stays valid. Only bytes after the last image are cut off.
namespace CleanJPEG {

struct MPFEntry {
    std::int64_t offset = 0; ///< relative to the MPF header
    std::int64_t size = 0;
    bool operator==(const MPFEntry&) const = default;
};

struct SegmentFate {
    enum class Kind { keep, blank, replace };
    Kind kind = Kind::keep;
    QByteArray bytes; ///< for replace: exactly the payload's length
};

struct WalkResult {
    std::int64_t end = 0;       ///< just after the end-of-image marker
    std::int64_t mpfHeader = 0; ///< the first MPF header found in a kept APP2 segment
    bool mpfFound = false;
    /// A scan held a 0xFF followed by another 0xFF, which this walk reads as part of the scan and a walk
    /// that takes every 0xFF 0xFF for fill before a marker does not.
    bool doubledFF = false;
};

/// Always the patched case. Throws CleanError.
CleanOutput clean(ByteView data);
/// The same; `plainEnd` is set to whether the first image's scans held no 0xFF followed by another 0xFF.
/// Then any walk that steps over segments by their lengths and ends a scan at its first 0xFF not followed
/// by a zero or a restart marker meets the end marker this one met, whichever way it reads 0xFF 0xFF.
CleanOutput cleanTellingEnd(ByteView data, bool& plainEnd);

/// Walks one image from its start-of-image marker; its patches join `patches` only once the image is whole.
WalkResult walk(ByteView data, std::int64_t start, std::vector<CleanOutput::Patch>& patches);
SegmentFate segmentFate(ByteView data, std::uint8_t marker, std::int64_t payload, std::int64_t length);
/// The 0xFF of the first real marker after entropy-coded data. `doubledFF`, when given, is set once the
/// scan holds a 0xFF followed by another 0xFF.
std::int64_t scanEnd(ByteView data, std::int64_t from, bool* doubledFF = nullptr);
std::vector<MPFEntry> mpfEntries(ByteView data, std::int64_t header);

} // namespace CleanJPEG
} // namespace plivok
