/*
 * Splits a PNG into its chunks and undoes compression and row filters, so that the caller gets
 * plain samples plus the other chunks as raw bytes. The chunk list is built first, and the reader
 * takes header, image data and side chunks from it by offset into the same byte span. Damage is
 * thrown as PngError, while a sound PNG of a kind not carried gives nullopt. Pixel memory is
 * allocated after the header has passed the size bound.
 */
#include "kit/media/helper/PngReader.h"

#include <zlib.h>

#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace plivok {

namespace {

constexpr uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t u32(std::span<const uint8_t> bytes, int64_t at)
{
    // Signed arithmetic matters here: for a span of 3 bytes the limit is -1, so offset 0 is
    // refused instead of wrapping round.
    if (at < 0 || at > int64_t(bytes.size()) - 4)
        throw PngError(u"poza plikiem: %1+4 z %2"_s.arg(at).arg(bytes.size()));
    return uint32_t(bytes[size_t(at)]) << 24 | uint32_t(bytes[size_t(at) + 1]) << 16
           | uint32_t(bytes[size_t(at) + 2]) << 8 | uint32_t(bytes[size_t(at) + 3]);
}

// Inflates the zlib stream behind its two header bytes into exactly `expected` bytes; gives how many
// came out, 0 when the stream is damaged.
size_t inflateInto(std::span<const uint8_t> stream, QByteArray& out)
{
    z_stream z{};
    // Negative window bits mean raw deflate, so zlib expects no header and checks no Adler-32 at
    // the end. The caller must pass at least the two header bytes that are skipped below.
    if (inflateInit2(&z, -15) != Z_OK)
        return 0;
    z.next_in = const_cast<Bytef*>(stream.data() + 2);
    z.avail_in = uInt(stream.size() - 2);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    const size_t total = size_t(out.size());
    size_t given = 0;
    int status = Z_OK;
    // avail_out is 32 bits wide; large images are fed in slices.
    while (status == Z_OK) {
        if (z.avail_out == 0) {
            // The first pass enters here too, as avail_out starts at zero. An output of 2.5 GiB is
            // offered as 1, 1 and 0.5 GiB; a zero slice means it is full.
            const size_t slice = std::min<size_t>(total - given, 1u << 30);
            if (slice == 0)
                break;
            z.avail_out = uInt(slice);
            given += slice;
        }
        status = inflate(&z, Z_NO_FLUSH);
    }
    const size_t produced = given - z.avail_out;
    inflateEnd(&z);
    // Z_BUF_ERROR means the input ended early. The short count is returned and the caller refuses
    // it by comparing lengths.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        return 0;
    return produced;
}

uint8_t paeth(int a, int b, int c)
{
    // Ties go to a, then b, then c, and the order must stay. With a=6, b=12, c=10, p is 8 and the
    // distances are 2, 4, 2, so a wins over c.
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    if (pb <= pc)
        return uint8_t(b);
    return uint8_t(c);
}

} // namespace

std::vector<PngReader::Chunk> PngReader::chunks(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 8 || std::memcmp(bytes.data(), signature, 8) != 0)
        throw PngError(u"PNG bez sygnatury"_s);
    std::vector<Chunk> list;
    const auto size = int64_t(bytes.size());
    int64_t at = 8;
    while (at < size) {
        const int64_t length = u32(bytes, at);
        // Compared by subtraction after the 12 bytes of length, type and CRC are set aside, so a
        // chunk that passes lies wholly inside the span and later reads need no check of their
        // own.
        if (at > size - 12 || length > size - 12 - at)
            throw PngError(u"poza plikiem: %1+%2 z %3"_s.arg(at).arg(length + 12).arg(size));
        const auto* type = reinterpret_cast<const char*>(bytes.data() + at + 4);
        list.push_back({QString::fromUtf8(type, 4), at, length});
        at += length + 12;
        if (list.back().type == u"IEND"_s)
            break;
    }
    // The loop also ends when the chunks run out exactly at the end of the file, or when nothing
    // follows the signature.
    if (list.empty() || list.back().type != u"IEND"_s)
        throw PngError(u"PNG bez IEND"_s);
    return list;
}

std::optional<PngParts> PngReader::read(std::span<const uint8_t> bytes, int64_t maxPixels)
{
    const auto list = chunks(bytes);
    if (list.front().type != u"IHDR"_s || list.front().length != 13)
        throw PngError(u"PNG bez IHDR"_s);
    const int64_t d = list.front().start + 8;
    const int64_t width = u32(bytes, d);
    const int64_t height = u32(bytes, d + 4);
    const int depth = bytes[size_t(d + 8)];
    const int colour = bytes[size_t(d + 9)];
    const int interlace = bytes[size_t(d + 12)];
    // Zero height is ruled out before the division. With maxPixels 100 and height 30 the quotient
    // is 3, so width 3 passes and 4 is refused.
    if ((depth != 8 && depth != 16) || (colour != 2 && colour != 6) || interlace != 0 || width == 0 || height == 0
        || width > maxPixels / height)
        return std::nullopt;

    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i)
        if (list[size_t(i)].type == u"IDAT"_s) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        throw PngError(u"PNG bez IDAT"_s);
    // A chunk between two IDATs would belong to neither `before` nor `after`, so its place could
    // not be kept.
    for (qsizetype i = first; i <= last; ++i)
        if (list[size_t(i)].type != u"IDAT"_s)
            return std::nullopt;

    PngParts parts;
    QByteArray stream;
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        const Chunk& chunk = list[size_t(i)];
        if (chunk.type == u"IHDR"_s || chunk.type == u"IEND"_s || chunk.type == u"iDOT"_s)
            continue;
        const auto* start = reinterpret_cast<const char*>(bytes.data() + chunk.start);
        if (chunk.type == u"IDAT"_s)
            stream.append(start + 8, qsizetype(chunk.length));
        else
            (i < first ? parts.before : parts.after).append(start, qsizetype(chunk.length) + 12);
    }
    if (stream.size() < 7)
        throw PngError(u"IDAT za krótki"_s);

    const int channels = colour == 6 ? 4 : 3;
    const int64_t b = channels * depth / 8;
    const int64_t r = width * b;
    // A filter byte precedes each row: 10 RGBA pixels of 8 bits give b = 4, r = 40, and 5 rows
    // take 41 × 5 = 205 bytes.
    const int64_t expected = (r + 1) * height;
    if (expected > std::numeric_limits<qsizetype>::max() / 2)
        return std::nullopt;
    QByteArray raw(qsizetype(expected), '\0');
    const auto produced =
        int64_t(inflateInto({reinterpret_cast<const uint8_t*>(stream.constData()), size_t(stream.size())}, raw));
    if (produced != expected)
        throw PngError(u"IDAT: %1 z %2 bajtów"_s.arg(produced).arg(expected));

    QByteArray pixels(qsizetype(r * height), '\0');
    auto* out = reinterpret_cast<uint8_t*>(pixels.data());
    const auto* in = reinterpret_cast<const uint8_t*>(raw.constData());
    // Filters refer to restored bytes, not filtered ones, so rows must go from the top down and
    // bytes from left to right.
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t filter = in[y * (r + 1)];
        if (filter > 4)
            throw PngError(u"filtr PNG %1"_s.arg(filter));
        const uint8_t* src = in + y * (r + 1) + 1;
        uint8_t* row = out + y * r;
        const uint8_t* up = y > 0 ? row - r : nullptr;
        for (int64_t x = 0; x < r; ++x) {
            // Neighbours lie one whole pixel back, b bytes, and count as zero outside the image.
            const int left = x >= b ? row[x - b] : 0;
            const int above = up ? up[x] : 0;
            const int corner = (up && x >= b) ? up[x - b] : 0;
            int value = src[x];
            switch (filter) {
            case 1:
                value += left;
                break;
            case 2:
                value += above;
                break;
            case 3:
                value += (left + above) / 2;
                break;
            case 4:
                value += paeth(left, above, corner);
                break;
            default:
                break;
            }
            // The sum wraps modulo 256, as PNG filters require: 200 + 100 is stored as 44.
            row[x] = uint8_t(value);
        }
    }
    parts.samples = Samples{width, height, channels, depth, std::move(pixels)};
    return parts;
}

} // namespace plivok
