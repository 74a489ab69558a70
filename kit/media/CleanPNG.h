#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/CleanOutput.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace plivok {

/// Removes personal metadata from PNG and animated PNG files without decoding: critical chunks and the
/// chunks that say how to show the image stay as they are, Exif is reduced, XMP filtered, and every text,
/// time and private ancillary chunk is left out. Bytes after IEND do not travel.
namespace CleanPNG {

struct Chunk {
    QString type;
    std::int64_t start = 0;  ///< offset of the length field
    std::int64_t length = 0; ///< of the data
    bool operator==(const Chunk&) const = default;
};

inline constexpr std::array<std::string_view, 20> keptAncillaryTypes{
    "tRNS", "cHRM", "gAMA", "iCCP", "sBIT", "sRGB", "cICP", "mDCV", "mDCv", "cLLI",
    "cLLi", "bKGD", "hIST", "pHYs", "sPLT", "acTL", "fcTL", "fdAT", "oFFs", "sCAL"};
inline constexpr std::string_view xmpKeyword{"XML:com.adobe.xmp\0", 18};

/// Always the assembled case. Throws CleanError.
CleanOutput clean(ByteView data);
/// The chunks from the signature up to and including IEND.
std::vector<Chunk> chunks(ByteView data);
/// The text of an uncompressed XMP iTXt chunk, or nothing.
std::optional<ByteView> xmpText(ByteView data, const Chunk& chunk);
QByteArray chunkBytes(std::string_view type, ByteView data);

} // namespace CleanPNG
} // namespace plivok
