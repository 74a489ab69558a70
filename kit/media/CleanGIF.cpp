/*
 * Walks a GIF block by block and lists the source ranges to keep, so image data is never decoded.
 * The chains of sub-blocks carry no total length, so skipSubBlocks finds where each extension or
 * image ends and clean resumes there. The walk ends only at the trailer or with an error.
 */
#include "kit/media/CleanGIF.h"

#include "kit/media/CleanError.h"

#include <algorithm>

namespace plivok::CleanGIF {

std::int64_t skipSubBlocks(ByteView data, std::int64_t from)
{
    const auto size = Bytes::size(data);
    auto p = from;
    while (true) {
        if (p < 0 || p >= size)
            Bytes::checkRange(data, p, 1);
        const auto length = data[p];
        p += length + 1;
        if (length == 0)
            return p;
        // Reached only when a sub-block claims bytes past the end, so this check throws.
        if (p > size)
            Bytes::checkRange(data, p, 0);
    }
}

CleanOutput clean(ByteView data)
{
    if (data.size() < 6 || !(Bytes::hasBytes(data, "GIF87a", 0) || Bytes::hasBytes(data, "GIF89a", 0)))
        throw CleanError::malformed(QStringLiteral("GIF bez nagłówka"));
    Bytes::checkRange(data, 10, 1);
    const auto packed = data[10];
    // The table follows 13 fixed bytes: packed 0xF7 gives 3 * (2 << 7) = 768 bytes and a headerEnd
    // of 781. The loop's first check refuses a table that is cut short.
    const std::int64_t headerEnd = 13 + ((packed & 0x80) ? 3 * (2 << (packed & 7)) : 0);
    std::vector<CleanOutput::Piece> pieces{CleanOutput::Range{0, headerEnd}};
    auto p = headerEnd;
    while (true) {
        Bytes::checkRange(data, p, 1);
        switch (data[p]) {
        case 0x21: {
            Bytes::checkRange(data, p + 1, 1);
            const auto label = data[p + 1];
            const auto end = skipSubBlocks(data, p + 2);
            // Only timing and transparency stay: a plain-text extension is text laid over the picture, which
            // hardly any reader draws and anyone can read.
            bool keep = label == 0xF9;
            // The length byte must be 11, so the identifier fills its whole sub-block.
            if (label == 0xFF && Bytes::hasBytes(data, "\x0B", p + 2))
                keep = std::any_of(keptApplications.begin(), keptApplications.end(),
                                   [&](std::string_view id) { return Bytes::hasBytes(data, id, p + 3); });
            if (keep)
                pieces.emplace_back(CleanOutput::Range{p, end});
            p = end;
            break;
        }
        case 0x2C: {
            Bytes::checkRange(data, p + 9, 1);
            const auto local = data[p + 9];
            // The final 1 is the LZW code size byte, which precedes the sub-blocks.
            const auto start = p + 10 + ((local & 0x80) ? 3 * (2 << (local & 7)) : 0) + 1;
            const auto end = skipSubBlocks(data, start);
            pieces.emplace_back(CleanOutput::Range{p, end});
            p = end;
            break;
        }
        case 0x3B:
            pieces.emplace_back(CleanOutput::Range{p, p + 1});
            return CleanOutput::Assembled{CleanOutput::coalescedPieces(pieces)};
        default:
            throw CleanError::malformed(QStringLiteral("GIF: nieznany blok %1").arg(data[p]));
        }
    }
}

} // namespace plivok::CleanGIF
