/*
 * Reads uncompressed and masked bitmaps into RGBA, eight bits a channel. Both entry points start
 * with layout, which turns the headers into plain numbers and refuses files whose headers it
 * cannot use. openBMP goes on to report the size and an embedded colour profile without looking at
 * the pixels, so it can accept a picture that decodeBMP refuses. decodeBMP checks the extent of
 * the rows and the palette before its loop, which then reads them without further bounds checks.
 */
#include "kit/media/helper/ImageFormats.h"

#include <bit>
#include <cstdlib>
#include <cstring>

namespace plivok {

namespace {

/// The fields of a bitmap's headers that place and describe its pixels.
struct Layout {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = 0;
    size_t header = 0;  ///< the length of the second header
    size_t pixels = 0;  ///< where the rows begin
    size_t palette = 0; ///< where the colours begin
    size_t colours = 0;
    size_t colourSize = 4;
    uint32_t masks[4] = {0, 0, 0, 0}; ///< red, green, blue, alpha
};

// Reads `length` bytes, at most four, lowest byte first: 28 00 00 00 in hexadecimal gives 40. It
// checks no bounds, so the caller must know that the bytes are there.
uint32_t le(std::span<const uint8_t> bytes, size_t at, int length)
{
    uint32_t value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

std::optional<Layout> layout(std::span<const uint8_t> bytes)
{
    // 26 bytes are the 14 of the file header and the 12 of the shortest second header.
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    Layout l;
    l.pixels = le(bytes, 10, 4);
    l.header = le(bytes, 14, 4);
    if (l.header == 12) {
        l.width = le(bytes, 18, 2);
        l.height = le(bytes, 20, 2);
        l.bits = int(le(bytes, 24, 2));
        l.colourSize = 3;
    } else if (l.header >= 40 && bytes.size() >= 14 + 40) {
        l.width = int32_t(le(bytes, 18, 4));
        const auto height = int32_t(le(bytes, 22, 4));
        l.topDown = height < 0;
        // Widened before abs, because the smallest 32-bit value has no positive counterpart in 32
        // bits.
        l.height = std::abs(int64_t(height));
        l.bits = int(le(bytes, 28, 2));
        l.compression = le(bytes, 30, 4);
        l.colours = le(bytes, 46, 4);
        // The colour masks follow a short header and are part of a longer one.
        const size_t masksAt = 14 + 40;
        // With three masks the alpha mask stays 0, which field later turns into full opacity.
        const int count = l.compression == 6 || l.header >= 56 ? 4 : 3;
        if ((l.compression == 3 || l.compression == 6) && bytes.size() >= masksAt + 4 * size_t(count))
            for (int i = 0; i < count; ++i)
                l.masks[i] = le(bytes, masksAt + 4 * size_t(i), 4);
    } else {
        return std::nullopt;
    }
    // The palette follows the second header and any masks behind it: at 54 for a 40-byte header
    // without masks, at 66 with three.
    l.palette = 14 + l.header
                + (l.header == 40 && l.compression == 3   ? 12
                   : l.header == 40 && l.compression == 6 ? 16
                                                          : 0);
    // A count of 0 means the full palette for the depth, so 256 colours at 8 bits.
    if (l.bits <= 8 && l.colours == 0)
        l.colours = size_t(1) << l.bits;
    if (l.width <= 0 || l.height <= 0)
        return std::nullopt;
    return l;
}

/// The value of a masked field, scaled to eight bits.
uint8_t field(uint32_t pixel, uint32_t mask)
{
    // An absent mask gives the full value, which makes pixels opaque when there is no alpha mask,
    // and also keeps the division below away from zero.
    if (mask == 0)
        return 255;
    const int shift = std::countr_zero(mask);
    const uint32_t largest = mask >> shift;
    // The mask 0x7C00 gives shift 10 and largest 31, so a field of 31 becomes 255 and one of 16
    // becomes 131, rounded down.
    return uint8_t(((pixel & mask) >> shift) * 255 / largest);
}

} // namespace

std::optional<ImageSource> openBMP(ImageSource source, std::span<const uint8_t> bytes)
{
    const auto l = layout(bytes);
    if (!l)
        return std::nullopt;
    ImageMeta meta;
    meta.width = l->width;
    meta.height = l->height;
    // A profile written into the file comes along; one named by its path on the maker's disk does not.
    if (l->header >= 124 && le(bytes, 14 + 56, 4) == 0x4D424544) {
        // The offset is counted from the start of the second header, hence the 14.
        const size_t at = 14 + size_t(le(bytes, 14 + 112, 4));
        const size_t length = le(bytes, 14 + 116, 4);
        // Testing `at` first keeps the subtraction from wrapping. A profile that reaches past the
        // end is left out, and the picture still opens.
        if (at <= bytes.size() && length <= bytes.size() - at)
            meta.icc = QByteArray(reinterpret_cast<const char*>(bytes.data() + at), qsizetype(length));
    }
    source.type = FileType::forId("com.microsoft.bmp");
    source.images.push_back(std::move(meta));
    return source;
}

std::optional<Pixels> decodeBMP(std::span<const uint8_t> bytes)
{
    const auto l = layout(bytes);
    if (!l || !ImageCodecs::fitsInMemory(l->width, l->height))
        return std::nullopt;
    const bool masked = l->compression == 3 || l->compression == 6;
    const bool plain =
        l->compression == 0
        && (l->bits == 1 || l->bits == 4 || l->bits == 8 || l->bits == 16 || l->bits == 24 || l->bits == 32);
    if (!plain && !(masked && (l->bits == 16 || l->bits == 32)))
        return std::nullopt; // run-length coded and embedded pictures are not read here
    uint32_t masks[4] = {l->masks[0], l->masks[1], l->masks[2], l->masks[3]};
    // Five bits for each colour; the top bit is ignored, as the alpha mask is 0.
    if (!masked && l->bits == 16)
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (!masked && l->bits == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF; // the fourth byte is no alpha here
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 15 bytes, and the
    // stride is 16.
    const uint64_t stride = (uint64_t(l->bits) * uint64_t(l->width) + 31) / 32 * 4;
    // The first test must come first, or the subtraction in the second could wrap.
    if (l->pixels > bytes.size() || stride * uint64_t(l->height) > bytes.size() - l->pixels)
        return std::nullopt;
    // The whole declared palette has to be in the file, so the index test in the loop is enough to
    // keep colour reads in bounds.
    if (l->bits <= 8 && (l->palette > bytes.size() || l->colours > (bytes.size() - l->palette) / l->colourSize))
        return std::nullopt;
    Pixels out;
    out.width = int(l->width);
    out.height = int(l->height);
    out.rgba = QByteArray(qsizetype(out.width) * out.height * 4, '\0');
    auto* to = reinterpret_cast<uint8_t*>(out.rgba.data());
    for (int64_t y = 0; y < l->height; ++y) {
        // Rows are stored from the bottom up unless the height was negative: with 3 rows, y = 0
        // reads stored row 2.
        const uint8_t* row = bytes.data() + l->pixels + stride * uint64_t(l->topDown ? y : l->height - 1 - y);
        for (int64_t x = 0; x < l->width; ++x) {
            uint8_t* p = to + (y * l->width + x) * 4;
            if (l->bits <= 8) {
                const int perByte = 8 / l->bits;
                // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x =
                // 1 by 0.
                const int shift = (perByte - 1 - int(x % perByte)) * l->bits;
                const size_t index = (row[x / perByte] >> shift) & ((1 << l->bits) - 1);
                // One index beyond the palette fails the whole picture.
                if (index >= l->colours)
                    return std::nullopt;
                const uint8_t* colour = bytes.data() + l->palette + index * l->colourSize;
                // Colours are stored blue, green, red; a fourth palette byte is skipped over
                // through colourSize and not used as alpha.
                p[0] = colour[2], p[1] = colour[1], p[2] = colour[0], p[3] = 255;
            } else if (l->bits == 24) {
                const uint8_t* b = row + x * 3;
                p[0] = b[2], p[1] = b[1], p[2] = b[0], p[3] = 255;
            } else {
                // Unlike the 24-bit case, the pixel is read as one number, because the masks may
                // put the channels anywhere in it.
                const uint32_t pixel = l->bits == 16 ? le(std::span(row, size_t(stride)), size_t(x) * 2, 2)
                                                     : le(std::span(row, size_t(stride)), size_t(x) * 4, 4);
                p[0] = field(pixel, masks[0]), p[1] = field(pixel, masks[1]), p[2] = field(pixel, masks[2]);
                p[3] = field(pixel, masks[3]);
            }
        }
    }
    return out;
}

} // namespace plivok
