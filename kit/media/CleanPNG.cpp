/*
 * Splits a PNG into chunks, decides a fate for each one and describes the cleaned file as source
 * ranges mixed with rebuilt chunks. The chunk list and the fate list run in parallel by index, so
 * a fate can still be changed after the first pass, which the iDOT check relies on. Kept chunks
 * are copied with their original checksum, while replaced ones get a new length and checksum from
 * chunkBytes.
 */
#include "kit/media/CleanPNG.h"

#include "kit/media/CleanError.h"
#include "kit/media/ExifMinimal.h"
#include "kit/media/XMPFilter.h"

#include <algorithm>

namespace plivok::CleanPNG {

namespace {

constexpr std::string_view signature = "\x89PNG\r\n\x1A\n";

// A pliv chunk adds no piece to the output, so it disappears. It is also the default, and data is
// filled in for replace alone.
enum class FateKind { replace, keep, pliv };
struct Fate {
    FateKind kind = FateKind::pliv;
    QByteArray data;
};

// PNG marks a critical chunk by an uppercase first letter: IHDR is critical, tEXt is not.
bool critical(const QString& type)
{
    return !type.isEmpty() && type[0] >= u'A' && type[0] <= u'Z';
}

bool keptAncillary(const QString& type)
{
    return std::any_of(keptAncillaryTypes.begin(), keptAncillaryTypes.end(), [&](std::string_view kept) {
        return type == QLatin1StringView(kept.data(), qsizetype(kept.size()));
    });
}

// Anything not recognised falls through to the last line and is left out. An iDOT is kept here
// provisionally, as clean can judge it only once the fates of its neighbours are known.
Fate fateOf(ByteView data, const Chunk& chunk)
{
    if (critical(chunk.type) || keptAncillary(chunk.type) || chunk.type == u"iDOT")
        return {FateKind::keep, {}};
    if (chunk.type == u"eXIf") {
        // The data starts 8 bytes into the chunk, after the length and type fields.
        Bytes::checkRange(data, chunk.start + 8, chunk.length);
        const auto reduced = ExifMinimal::minimal(data.subspan(chunk.start + 8, chunk.length));
        if (!reduced)
            return {FateKind::pliv, {}};
        return {FateKind::replace, *reduced};
    }
    if (chunk.type == u"iTXt" && Bytes::hasBytes(data, xmpKeyword, chunk.start + 8)) {
        const auto text = xmpText(data, chunk);
        if (!text)
            return {FateKind::pliv, {}};
        auto outcome = XMPFilter::filter(*text);
        switch (outcome.kind) {
        case XMPFilter::Outcome::Kind::rewritten:
            // The four zero bytes are the compression flag, the compression method and the ends of
            // an empty language tag and an empty translated keyword, so the filtered text starts
            // 22 bytes into the data.
            return {FateKind::replace,
                    QByteArray(xmpKeyword.data(), qsizetype(xmpKeyword.size())) + QByteArray(4, '\0') + outcome.bytes};
        case XMPFilter::Outcome::Kind::unchanged:
            return {FateKind::keep, {}};
        case XMPFilter::Outcome::Kind::removed:
            return {FateKind::pliv, {}};
        }
    }
    return {FateKind::pliv, {}};
}

} // namespace

// Each step covers the data plus 12 bytes for length, type and checksum. An IHDR with 13 data
// bytes at offset 8 ends at 33, where the next chunk begins. The checksums are not verified.
std::vector<Chunk> chunks(ByteView data)
{
    if (!Bytes::hasBytes(data, signature, 0))
        throw CleanError::malformed(QStringLiteral("PNG bez sygnatury"));
    std::vector<Chunk> list;
    std::int64_t p = 8;
    while (p < Bytes::size(data)) {
        const std::int64_t length = Bytes::readU32BE(data, p);
        auto type = Bytes::readFourCC(data, p + 4);
        Bytes::checkRange(data, p, length + 12);
        const bool end = type == u"IEND";
        list.push_back({std::move(type), p, length});
        p += length + 12;
        // Stopping at IEND is what leaves trailing bytes out of the list, and so out of the
        // output.
        if (end)
            break;
    }
    if (list.empty() || list.back().type != u"IEND")
        throw CleanError::malformed(QStringLiteral("PNG bez IEND"));
    return list;
}

// Expects a chunk whose data begins with xmpKeyword, which fateOf checks first. The result is a
// view into data, not a copy.
std::optional<ByteView> xmpText(ByteView data, const Chunk& chunk)
{
    const auto d = chunk.start + 8;
    const auto e = d + chunk.length;
    // The keyword with its terminator takes 18 bytes, so this is the compression flag. A nonzero
    // flag means compressed text, which is not unpacked here.
    const auto f = d + 18;
    Bytes::checkRange(data, f, 1);
    if (data[f] != 0)
        return std::nullopt;
    // Two zero-terminated fields follow: the language tag, then the translated keyword.
    auto at = f + 2;
    for (int field = 0; field < 2; ++field) {
        while (true) {
            // Reaching the chunk's end before both terminators are found gives no text, so the
            // scan cannot run on into the next chunk.
            if (at >= e)
                return std::nullopt;
            Bytes::checkRange(data, at, 1);
            if (data[at++] == 0)
                break;
        }
    }
    Bytes::checkRange(data, at, e - at);
    return data.subspan(at, e - at);
}

QByteArray chunkBytes(std::string_view type, ByteView data)
{
    if (data.size() > 0xFFFFFFFFu)
        throw CleanError::malformed(QStringLiteral("PNG: za długi fragment"));
    QByteArray out;
    Bytes::appendU32BE(std::uint32_t(data.size()), out);
    QByteArray typed(type.data(), qsizetype(type.size()));
    typed.append(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    // The checksum covers type and data but not the length, hence the separate buffer for those
    // two.
    out.append(typed);
    Bytes::appendU32BE(Bytes::crc32(view(typed)), out);
    return out;
}

CleanOutput clean(ByteView data)
{
    const auto list = chunks(data);
    std::vector<Fate> fates;
    fates.reserve(list.size());
    for (const auto& chunk : list)
        fates.push_back(fateOf(data, chunk));

    // An iDOT index points into the IDAT stream; once anything before that stream changes, it lies.
    const auto firstIdot = std::find_if(list.begin(), list.end(), [](const Chunk& c) { return c.type == u"iDOT"; });
    if (firstIdot != list.end()) {
        const auto idot = std::size_t(firstIdot - list.begin());
        // Without any IDAT this equals list.size(), and the loop below then runs to the end of the
        // list.
        const auto idat = std::size_t(
            std::find_if(list.begin(), list.end(), [](const Chunk& c) { return c.type == u"IDAT"; }) - list.begin());
        if (idat < idot) {
            fates[idot].kind = FateKind::pliv; // an index after the data it indexes describes nothing
        } else {
            // Starts at the iDOT itself, so a change ahead of it does not count. One dropped or
            // replaced chunk between iDOT and the first IDAT is enough to drop the index.
            for (auto i = idot; i < idat; ++i)
                if (fates[i].kind != FateKind::keep)
                    fates[idot].kind = FateKind::pliv;
        }
    }

    std::vector<CleanOutput::Piece> pieces{QByteArray(signature.data(), qsizetype(signature.size()))};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& chunk = list[i];
        switch (fates[i].kind) {
        case FateKind::keep:
            pieces.emplace_back(CleanOutput::Range{chunk.start, chunk.start + chunk.length + 12});
            break;
        case FateKind::replace:
            pieces.emplace_back(chunkBytes(chunk.type.toStdString(), view(fates[i].data)));
            break;
        case FateKind::pliv:
            break;
        }
    }
    // Neighbouring kept chunks touch in the source, so they merge into one range; a dropped or
    // rebuilt chunk splits the run.
    return CleanOutput::Assembled{CleanOutput::coalescedPieces(pieces)};
}

} // namespace plivok::CleanPNG
