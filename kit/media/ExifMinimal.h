#pragma once

#include "kit/media/Bytes.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// Rebuilds an Exif block (a TIFF structure) keeping only orientation, resolution, colour space, pixel
/// size, Exif version and the capture times with their offsets, plus the few tags of the phone maker's note
/// that describe the picture. Location, camera, owner, serial numbers, software and thumbnails are gone.
namespace ExifMinimal {

struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;  ///< TIFF field type, 1 to 13
    std::uint32_t count = 0; ///< number of values, as stored
    QByteArray value;        ///< count times the type's size
    bool operator==(const Entry&) const = default;
};

inline constexpr std::array<std::uint16_t, 4> keptPrimaryTags{274, 282, 283, 296};
inline constexpr std::array<std::uint16_t, 8> keptExifTags{36864, 36867, 36868, 36881, 36882, 40961, 40962, 40963};
inline constexpr std::array<std::uint16_t, 3> keptMakerNoteTags{1, 33, 48};

/// The minimal structure, in the source's byte order, or nothing when no kept tag is present.
/// Throws CleanError::malformed for a block that is not TIFF or whose directories leave it.
std::optional<QByteArray> minimal(ByteView tiff);
/// The minimal structure followed by zero bytes up to exactly `length`; nothing when it does not fit.
std::optional<QByteArray> minimal(ByteView tiff, std::int64_t length);

/// The entries of the directory at base + offset, whose value offsets count from base. Values of unknown
/// types are skipped. A value refers to `bytes` without copying it, so it lives only as long as `bytes`.
std::vector<Entry> readIFD(ByteView bytes, std::int64_t offset, std::int64_t base, bool bigEndian);
/// Appends a directory at the end of `out`, entries in ascending tag order, offsets counted from base.
void writeIFD(std::vector<Entry> entries, QByteArray& out, std::int64_t base, bool bigEndian);
/// Bytes taken by a directory of entryCount entries holding these entries' values.
std::int64_t ifdSize(std::int64_t entryCount, const std::vector<Entry>& entries);

/// The phone maker's note cut down to its kept tags, or nothing.
std::optional<QByteArray> appleMakerNote(ByteView note);

} // namespace ExifMinimal
} // namespace plivok
