/*
 * Walks the chunks of a WebP container once and collects the output as source ranges and rebuilt
 * chunks. Whether Exif or XMP made it through is noted on the way, because the VP8X flags can be
 * set only after the last chunk has been seen. The RIFF header is built last, when the total
 * length is known, and goes in front.
 */
#include "kit/media/CleanWebP.h"

#include "kit/media/CleanError.h"
#include "kit/media/ExifMinimal.h"
#include "kit/media/XMPFilter.h"

#include <algorithm>
#include <optional>

namespace plivok::CleanWebP {

namespace {

// Compares all four characters, so the trailing space in a name such as "VP8 " matters.
bool kept(const QString& type)
{
    return std::any_of(keptChunkTypes.begin(), keptChunkTypes.end(), [&](std::string_view name) {
        return type == QLatin1StringView(name.data(), qsizetype(name.size()));
    });
}

bool startsWith(const CleanOutput::Piece& piece, std::string_view type)
{
    const auto* bytes = std::get_if<QByteArray>(&piece);
    return bytes && bytes->startsWith(QByteArrayView(type.data(), qsizetype(type.size())));
}

} // namespace

// The size field holds the length without the pad byte: 5 data bytes give a size of 5 and a chunk
// of 14 bytes.
QByteArray chunkBytes(std::string_view type, ByteView data)
{
    if (data.size() > 0xFFFFFFFFu)
        throw CleanError::malformed(QStringLiteral("WebP: za długi fragment"));
    QByteArray out(type.data(), qsizetype(type.size()));
    Bytes::appendU32LE(std::uint32_t(data.size()), out);
    out.append(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    if (data.size() & 1)
        out.append('\0');
    return out;
}

CleanOutput clean(ByteView data)
{
    if (!Bytes::hasBytes(data, "RIFF", 0) || !Bytes::hasBytes(data, "WEBP", 8))
        throw CleanError::malformed(QStringLiteral("WebP bez nagłówka"));
    // The RIFF size does not count its own 8 leading bytes, so a declared 92 ends at offset 100.
    // The smaller of that and the real length bounds the walk.
    const auto end = std::min<std::int64_t>(std::int64_t(Bytes::readU32LE(data, 4)) + 8, Bytes::size(data));
    std::vector<CleanOutput::Piece> pieces;
    bool hasExif = false;
    bool hasXmp = false;
    std::optional<std::size_t> vp8x;
    if (end > 19) {
        std::int64_t p = 12;
        while (p + 8 <= end) {
            const auto type = Bytes::readFourCC(data, p);
            const std::int64_t size = Bytes::readU32LE(data, p + 4);
            Bytes::checkRange(data, p + 8, size);
            // Chunks start at even offsets, so an odd size skips one more byte. The limit covers a
            // last chunk whose pad byte is absent.
            const auto next = std::min(end, p + 8 + size + (size & 1));
            const auto payload = data.subspan(p + 8, size);
            if (type == u"VP8X") {
                if (size < 1 || next - p < 9)
                    throw CleanError::malformed(QStringLiteral("WebP: VP8X bez flag"));
                // Held as a copy rather than a range because its flags byte is edited later. The
                // index stays right as long as pieces are only appended before that edit.
                vp8x = pieces.size();
                pieces.emplace_back(Bytes::copy(data, p, next - p));
            } else if (kept(type)) {
                pieces.emplace_back(CleanOutput::Range{p, next});
            } else if (type == u"XMP ") {
                const auto outcome = XMPFilter::filter(payload);
                if (outcome.kind == XMPFilter::Outcome::Kind::unchanged) {
                    pieces.emplace_back(CleanOutput::Range{p, next});
                    hasXmp = true;
                } else if (outcome.kind == XMPFilter::Outcome::Kind::rewritten) {
                    pieces.emplace_back(chunkBytes("XMP ", view(outcome.bytes)));
                    hasXmp = true;
                }
            } else if (type == u"EXIF") {
                // Some files put a six-byte "Exif" prefix before the TIFF data; it is skipped so
                // that the reducer starts at the TIFF header.
                auto tiff = payload;
                if (Bytes::hasBytes(tiff, std::string_view{"Exif\0\0", 6}, 0))
                    tiff = tiff.subspan(6);
                if (const auto reduced = ExifMinimal::minimal(tiff)) {
                    pieces.emplace_back(chunkBytes("EXIF", view(*reduced)));
                    hasExif = true;
                }
            }
            p = next;
        }
    }
    if (vp8x) {
        auto& chunk = std::get<QByteArray>(pieces[*vp8x]);
        // Byte 8 is the first data byte, after type and size; the length check in the loop
        // guarantees that it exists. The mask clears the Exif bit 0x08 and the XMP bit 0x04, then
        // sets them from what was kept: 0x2C with only Exif left becomes 0x28.
        const auto flags = std::uint8_t(chunk[8]);
        chunk[8] = char((flags & 0xF3) | (hasExif ? 0x08 : 0) | (hasXmp ? 0x04 : 0));
    } else if (hasExif || hasXmp) {
        // A simple-format file has no flags to announce metadata, so rebuilt metadata cannot travel in it.
        std::erase_if(pieces, [](const CleanOutput::Piece& piece) {
            return startsWith(piece, "EXIF") || startsWith(piece, "XMP ");
        });
    }
    std::int64_t total = 0;
    for (const auto& piece : pieces) {
        if (const auto* bytes = std::get_if<QByteArray>(&piece))
            total += bytes->size();
        else
            total += std::get<CleanOutput::Range>(piece).upper - std::get<CleanOutput::Range>(piece).lower;
    }
    // The extra 4 bytes are the "WEBP" tag, which the RIFF size includes. Pieces of 30 bytes give
    // a size of 34 and a file of 42.
    if (total + 4 > 0xFFFFFFFFLL)
        throw CleanError::malformed(QStringLiteral("WebP za duży"));
    QByteArray header("RIFF");
    Bytes::appendU32LE(std::uint32_t(total + 4), header);
    header.append("WEBP");
    // Inserting at the front shifts every index, so this must come after the VP8X edit.
    pieces.insert(pieces.begin(), header);
    return CleanOutput::Assembled{CleanOutput::coalescedPieces(pieces)};
}

} // namespace plivok::CleanWebP
