#include "kit/media/CleanAudio.h"

#include "kit/media/CleanError.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace plivok::CleanAudio {

namespace {

/// Whether a FLAC frame header starts at `p`: its sync code, no reserved value, and a CRC-8 over the header
/// that matches. Tag bytes left behind by a tagger almost never pass all three.
bool frameAt(ByteView data, std::int64_t p)
{
    const auto size = Bytes::size(data);
    if (p < 0 || p + 6 > size || data[p] != 0xFF || (data[p + 1] & 0xFE) != 0xF8)
        return false;
    const int blockCode = data[p + 2] >> 4, rateCode = data[p + 2] & 15;
    const int channels = data[p + 3] >> 4, depth = (data[p + 3] >> 1) & 7;
    if (blockCode == 0 || rateCode == 15 || channels > 10 || depth == 3 || (data[p + 3] & 1))
        return false;
    // The frame or sample number, UTF-8-like: the count of leading ones is the count of bytes.
    std::int64_t q = p + 4;
    const int lead = data[q];
    int more = 0;
    if (lead >= 0x80) {
        if ((lead & 0xC0) == 0x80 || lead == 0xFF)
            return false;
        for (int bit = 6; bit >= 1 && (lead >> bit & 1); --bit)
            ++more;
    }
    q += 1 + more;
    q += blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0;
    q += rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;
    if (q >= size)
        return false;
    for (std::int64_t i = p + 5; i < p + 5 + more; ++i)
        if ((data[i] & 0xC0) != 0x80)
            return false;
    std::uint8_t crc = 0;
    for (std::int64_t i = p; i < q; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = std::uint8_t((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc == data[q];
}

/// Where a tag ends the file, the length of that tag; 0 when none does. `start` is where the audio begins.
std::int64_t trailingTag(ByteView data, std::int64_t start, std::int64_t end)
{
    const auto room = end - start;
    if (room >= 128 && Bytes::hasBytes(data, "TAG", end - 128))
        return 128; // ID3v1
    if (room >= 32 && Bytes::hasBytes(data, "APETAGEX", end - 32)) {
        std::int64_t size = Bytes::readU32LE(data, end - 20);
        // The size counts the footer itself; anything smaller would strip nothing and never end.
        if (size < 32)
            throw CleanError::malformed(QStringLiteral("APE krótszy niż stopka"));
        if (Bytes::readU32LE(data, end - 12) & 0x80000000u)
            size += 32;
        if (size > room)
            throw CleanError::malformed(QStringLiteral("APE dłuższy niż plik"));
        return size;
    }
    if (room >= 20 && Bytes::hasBytes(data, "3DI", end - 10)) { // an ID3v2 tag appended, with its footer
        std::int64_t size = 0;
        for (std::int64_t i = end - 4; i < end; ++i)
            size = size << 7 | (data[i] & 0x7F);
        if (size + 20 > room || !Bytes::hasBytes(data, "ID3", end - size - 20))
            throw CleanError::malformed(QStringLiteral("ID3 na końcu bez początku"));
        return size + 20;
    }
    if (room >= 15 && Bytes::hasBytes(data, "LYRICS200", end - 9)) {
        std::int64_t size = 0;
        for (std::int64_t i = end - 15; i < end - 9; ++i) {
            if (data[i] < '0' || data[i] > '9')
                throw CleanError::malformed(QStringLiteral("Lyrics3 bez rozmiaru"));
            size = size * 10 + (data[i] - '0');
        }
        if (size + 15 > room || !Bytes::hasBytes(data, "LYRICSBEGIN", end - 15 - size))
            throw CleanError::malformed(QStringLiteral("Lyrics3 bez początku"));
        return size + 15;
    }
    if (room >= 20 && Bytes::hasBytes(data, "LYRICSEND", end - 9)) {
        // The first version has no size; its text is at most 5,100 bytes.
        for (std::int64_t at = end - 20; at >= std::max(start, end - 9 - 5100 - 11); --at)
            if (Bytes::hasBytes(data, "LYRICSBEGIN", at))
                return end - at;
        throw CleanError::malformed(QStringLiteral("Lyrics3 bez początku"));
    }
    return 0;
}

/// How one of the three sound files lays out its chunks after its own header.
struct ChunkLayout {
    std::int64_t first;                    ///< where the first chunk starts
    bool bigEndian;                        ///< of the sizes
    int sizeWidth;                         ///< 4 or 8 bytes
    bool padded;                           ///< an odd size is followed by one more byte
    std::string_view samples;              ///< the chunk of the sound itself
    std::int64_t soundHeader;              ///< bytes of that chunk before its first sample
    std::vector<std::string_view> coding;  ///< chunks that say how the sound is coded
    std::vector<std::string_view> padding; ///< chunks that hold nothing when their bytes are zero
};

bool blank(ByteView data, std::int64_t from, std::int64_t to)
{
    return std::all_of(data.begin() + from, data.begin() + to, [](std::uint8_t b) { return b == 0; });
}

bool named(const std::vector<std::string_view>& names, ByteView data, std::int64_t at)
{
    return std::ranges::any_of(names, [&](std::string_view name) { return Bytes::hasBytes(data, name, at); });
}

bool chunksSayMore(ByteView data, const ChunkLayout& layout)
{
    const auto end = Bytes::size(data);
    // RF64 gives the size of its sound in a chunk of its own, and 0xFFFFFFFF where it would stand.
    std::optional<std::int64_t> longData;
    std::int64_t p = layout.first;
    while (p < end) {
        if (end - p < 4 + layout.sizeWidth)
            return !blank(data, p, end);
        std::int64_t size = layout.sizeWidth == 8 ? Bytes::readU64BE(data, p + 4)
                                                  : std::int64_t(Bytes::readU32(data, p + 4, layout.bigEndian));
        const bool sound = Bytes::hasBytes(data, layout.samples, p);
        if (Bytes::hasBytes(data, "ds64", p) && size >= 16 && end - p - 8 >= 16)
            longData =
                std::int64_t(Bytes::readU32LE(data, p + 16)) | std::int64_t(Bytes::readU32LE(data, p + 20)) << 32;
        if (sound && layout.sizeWidth == 4 && size == 0xFFFFFFFF && longData)
            size = *longData;
        const auto room = end - p - 4 - layout.sizeWidth;
        // The sound may run to the end of the file, whatever its size says: a recording cut short, a writer
        // that could not go back to fill the size in, or CAF's -1 for "up to the end".
        if (sound && (size < 0 || size > room))
            return false;
        if (size < 0 || size > room)
            return true;
        const auto from = p + 4 + layout.sizeWidth;
        const auto to = from + size;
        if (!sound && !named(layout.coding, data, p) && !(named(layout.padding, data, p) && blank(data, from, to)))
            return true;
        p = to + (layout.padded && (size & 1) ? 1 : 0);
    }
    return false;
}

/// The chunks of a WAV, AIFF or CAF file, or none for any other file.
std::optional<ChunkLayout> chunkLayout(ByteView data)
{
    const bool riff =
        Bytes::hasBytes(data, "RIFF", 0) || Bytes::hasBytes(data, "RF64", 0) || Bytes::hasBytes(data, "BW64", 0);
    if (riff && Bytes::hasBytes(data, "WAVE", 8))
        return ChunkLayout{12, false, 4, true, "data", 0, {"fmt ", "fact", "ds64"}, {"JUNK", "PAD ", "FLLR"}};
    if (Bytes::hasBytes(data, "FORM", 0) && (Bytes::hasBytes(data, "AIFF", 8) || Bytes::hasBytes(data, "AIFC", 8)))
        return ChunkLayout{12, true, 4, true, "SSND", 8, {"COMM", "FVER"}, {}};
    if (Bytes::hasBytes(data, "caff", 0))
        return ChunkLayout{8, true, 8, false, "data", 4, {"desc", "pakt", "kuki", "chan"}, {"free"}};
    return std::nullopt;
}

/// Whether a chunk starts at `p`: a type of four printable characters and a size that fits in the file.
/// Sound rarely starts so.
bool chunkAt(ByteView data, const ChunkLayout& layout, std::int64_t p)
{
    const auto end = Bytes::size(data);
    if (end - p < 4 + layout.sizeWidth)
        return false;
    for (std::int64_t i = p; i < p + 4; ++i)
        if (data[i] < 0x20 || data[i] > 0x7E)
            return false;
    const std::int64_t size = layout.sizeWidth == 8 ? Bytes::readU64BE(data, p + 4)
                                                    : std::int64_t(Bytes::readU32(data, p + 4, layout.bigEndian));
    return size >= 0 && size <= end - p - 4 - layout.sizeWidth;
}

} // namespace

bool isFLAC(ByteView data)
{
    return Bytes::hasBytes(data, "fLaC", 0);
}

bool looksLikeMP3(ByteView data)
{
    return Bytes::hasBytes(data, "ID3", 0) || (data.size() >= 2 && data[0] == 0xFF && data[1] >= 0xE0);
}

CleanOutput cleanFLAC(ByteView data)
{
    struct Block {
        int type;
        std::int64_t start;
        std::int64_t end;
    };
    std::vector<Block> kept;
    std::int64_t p = 4;
    while (true) {
        Bytes::checkRange(data, p, 4);
        const auto header = data[p];
        const std::int64_t length = std::int64_t(data[p + 1]) << 16 | std::int64_t(data[p + 2]) << 8 | data[p + 3];
        Bytes::checkRange(data, p, length + 4);
        const int type = header & 0x7F;
        if (type == 0 || type == 3 || type == 5)
            kept.push_back({type, p, p + 4 + length});
        p += 4 + length;
        if (header & 0x80)
            break;
    }
    if (kept.empty() || kept.front().type != 0)
        throw CleanError::malformed(QStringLiteral("FLAC bez STREAMINFO"));
    std::vector<CleanOutput::Piece> pieces{QByteArray("fLaC")};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        auto header = Bytes::copy(data, kept[i].start, 4);
        header[0] = char(kept[i].type | (i + 1 == kept.size() ? 0x80 : 0));
        pieces.emplace_back(std::move(header));
        pieces.emplace_back(CleanOutput::Range{kept[i].start + 4, kept[i].end});
    }
    // Taggers that shrink a block may leave the old bytes between the last block and the first frame.
    auto audio = p;
    while (audio < Bytes::size(data) && !frameAt(data, audio))
        ++audio;
    // Taggers of MP3 files put their tags after the last frame of a FLAC file too.
    auto end = Bytes::size(data);
    while (audio < end)
        if (const auto tag = trailingTag(data, audio, end))
            end -= tag;
        else
            break;
    if (audio >= end)
        throw CleanError::malformed(QStringLiteral("FLAC bez ramek"));
    pieces.emplace_back(CleanOutput::Range{audio, end});
    return CleanOutput::Assembled{std::move(pieces)};
}

CleanOutput cleanMP3(ByteView data)
{
    std::int64_t start = 0;
    while (Bytes::hasBytes(data, "ID3", start)) {
        Bytes::checkRange(data, start + 5, 5);
        const auto flags = data[start + 5];
        std::int64_t size = 0;
        for (int i = 6; i < 10; ++i)
            size = size << 7 | (data[start + i] & 0x7F);
        start += 10 + size + ((flags & 0x10) ? 10 : 0);
    }
    auto end = Bytes::size(data);
    while (const auto tag = trailingTag(data, start, end))
        end -= tag;
    if (start >= end)
        throw CleanError::malformed(QStringLiteral("MP3 bez dźwięku"));
    return CleanOutput::Assembled{{CleanOutput::Range{start, end}}};
}

bool saysMoreThanSound(ByteView data)
{
    const auto layout = chunkLayout(data);
    return layout && chunksSayMore(data, *layout);
}

bool holdsNothingButSound(ByteView data)
{
    const auto layout = chunkLayout(data);
    return layout && !chunksSayMore(data, *layout);
}

bool soundDeclaredEmpty(ByteView data)
{
    const auto layout = chunkLayout(data);
    if (!layout)
        return false;
    std::int64_t p = layout->first;
    while (chunkAt(data, *layout, p)) {
        const std::int64_t size = layout->sizeWidth == 8 ? Bytes::readU64BE(data, p + 4)
                                                         : std::int64_t(Bytes::readU32(data, p + 4, layout->bigEndian));
        const auto next = p + 4 + layout->sizeWidth + size + (layout->padded && (size & 1) ? 1 : 0);
        // The sound's own header (CAF's edit count, AIFF's offset and block size) may stand there though
        // the size leaves it out.
        const auto afterHeader = p + 4 + layout->sizeWidth + layout->soundHeader;
        if (Bytes::hasBytes(data, layout->samples, p))
            return size <= layout->soundHeader && (chunkAt(data, *layout, next) || chunkAt(data, *layout, afterHeader));
        p = next;
    }
    return false;
}

} // namespace plivok::CleanAudio
