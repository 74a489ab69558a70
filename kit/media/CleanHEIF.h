#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/CleanOutput.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace plivok {

/// Removes personal metadata from HEIF still images by same-length overwrites only: the file keeps its
/// length and every offset in it (item locations, chunk offsets) stays valid. Exif items keep only the
/// minimal Exif, XMP items are filtered to their own length, every top-level box but the picture's own
/// structure becomes a free box (so do the contents of free space), and the movie box of an image sequence
/// is cleaned as a movie's.
///
/// The box walk and the blanking here are shared with CleanMovie.
namespace CleanHEIF {

/// One box of an ISO base media file. The payload is start + header ..< end.
struct Box {
    QString type;
    std::int64_t start = 0;
    std::int64_t header = 8; ///< 8, or 16 with a 64-bit size
    std::int64_t end = 0;
    std::int64_t payload() const { return start + header; }
    bool operator==(const Box&) const = default;
};

struct Item {
    std::int64_t id = 0;
    QString type;
    QString contentType; ///< of a mime item; empty otherwise
    bool operator==(const Item&) const = default;
};

using Extent = std::pair<std::int64_t, std::int64_t>; ///< absolute lower, upper
using Locations = std::map<std::int64_t, std::vector<Extent>>;

/// One entry of the item location box, in its order. An entry with an extent that cannot be placed in
/// the file is kept, without extents, so that its item is known to be unplaced.
struct Entry {
    std::int64_t id = 0;
    bool placed = true;
    std::vector<Extent> extents;
};

/// The boxes of one level between from and to, in file order. Throws CleanError.
std::vector<Box> boxes(ByteView data, std::int64_t from, std::int64_t to);
/// The two patches that turn a box into a free box of the same length with a zeroed payload.
std::vector<CleanOutput::Patch> freePatches(std::int64_t start, std::int64_t header, std::int64_t end);
/// The first box of a type, if any.
const Box* first(const std::vector<Box>& list, QStringView type);

/// The top-level boxes a still image is made of, which stay; every other one is blanked.
bool keptTopLevel(QStringView type);
/// True when the file starts with ftyp and has a top-level meta box. Never throws.
bool looksLikeHEIF(ByteView data);
/// Always the patched case, without truncation. Throws CleanError.
CleanOutput clean(ByteView data);

/// How many items the file lists in its top-level meta box: the larger of the count its item list declares
/// and the number of item entries it holds, which a reader may walk whatever the count says. 0 for a file
/// without such a list. Never throws.
std::int64_t itemCount(ByteView data);

/// A zero-terminated string from `at`, bounded by `end`, and the offset after it.
std::pair<QString, std::int64_t> cString(ByteView data, std::int64_t at, std::int64_t end);
/// Entries of the first two versions name no item type, only a content type: with `everyVersion` they are
/// listed as mime items, otherwise left out.
std::vector<Item> items(ByteView data, const Box& iinf, bool everyVersion = false);
/// Every entry of the location box, in order.
std::vector<Entry> entries(ByteView data, const Box& iloc, const Box* idat);
/// Where each item lies by its last entry; an item with an unplaced last entry is left out.
Locations locations(ByteView data, const Box& iloc, const Box* idat);
/// The extents sorted and joined wherever they overlap or touch.
std::vector<Extent> joined(std::vector<Extent> extents);
/// Whether lower ..< upper shares a byte with any of the joined extents.
bool overlaps(const std::vector<Extent>& joined, std::int64_t lower, std::int64_t upper);
/// The item with its TIFF part reduced to the minimal Exif, zero-filled to the same length.
QByteArray cleanExifItem(ByteView item);

} // namespace CleanHEIF
} // namespace plivok
