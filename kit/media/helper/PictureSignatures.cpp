#include "kit/media/helper/PictureSignatures.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace plivok::PictureSignatures {

namespace {

using namespace std::string_view_literals;
using Bytes = std::span<const uint8_t>;

bool at(Bytes bytes, std::string_view prefix, size_t offset = 0)
{
    return bytes.size() >= offset + prefix.size()
           && std::memcmp(bytes.data() + offset, prefix.data(), prefix.size()) == 0;
}

bool contains(Bytes bytes, std::string_view text)
{
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return all.find(text) != std::string_view::npos;
}

uint32_t le32(Bytes bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16
           | uint32_t(bytes[offset + 3]) << 24;
}

bool blank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// Signatures that stand on their own.
constexpr std::string_view plain[] = {
    "\xFF\xD8\xFF"sv,      // JPEG
    "\x89PNG\r\n\x1A\n"sv, // PNG
    "II*\0"sv,
    "MM\0*"sv, // TIFF and the camera raws built on it
    "II+\0"sv,
    "MM\0+"sv, // BigTIFF
    "GIF87a"sv,
    "GIF89a"sv, //
    "IIRO"sv,
    "IIRS"sv, // camera raws of their own
    "IIU\0"sv,
    "FUJIFILM"sv,
    "\0MRM"sv,
    "FOVb"sv,
    "8BPS\0\x01"sv,
    "8BPS\0\x02"sv,               // layered pictures, and their large form
    "\0\0\0\x0CjP  \r\n\x87\n"sv, // JPEG 2000 in its boxes
    "\xFF\x4F\xFF\x51"sv,         // a bare JPEG 2000 code stream
    "\0\0\0\x0CJXL \r\n\x87\n"sv,
    "\xFF\x0A"sv,         // JPEG XL, boxed and bare
    "II\xBC\x01"sv,       // JPEG XR
    "\x76\x2F\x31\x01"sv, // OpenEXR
    "\xC5\xD0\xD3\xC6"sv, // encapsulated PostScript with a preview
    "SDPX"sv,
    "XPDS"sv, // film scans, in either byte order
    "#?RADIANCE\n"sv,
    "#?RGBE\n"sv,  // light levels of a rendered scene
    "/* XPM */"sv, // an X pixmap, as the C source it is
};

} // namespace

constexpr std::string_view pamFields[] = {"WIDTH"sv, "HEIGHT"sv, "DEPTH"sv, "MAXVAL"sv, "TUPLTYPE"sv, "ENDHDR"sv};

/// A plain or raw map of bits, grey levels or colours names its width, its height and, but for bits, its
/// largest value, with blanks and comments between them; a plain one then holds numbers alone. A text that
/// begins "P1 10 points" is none.
bool netpbmNumbers(Bytes head, uint8_t kind)
{
    size_t i = 2;
    const auto skip = [&] {
        while (i < head.size() && (blank(head[i]) || head[i] == '#')) {
            if (head[i] == '#')
                while (i < head.size() && head[i] != '\n')
                    ++i;
            else
                ++i;
        }
    };
    const int numbers = kind == '1' || kind == '4' ? 2 : 3;
    for (int n = 0; n < numbers; ++n) {
        skip();
        // Comments that run past what was read leave the header unknown, and a picture it may be.
        if (i == head.size())
            return head.size() >= headLength;
        if (head[i] < '0' || head[i] > '9')
            return false;
        while (i < head.size() && head[i] >= '0' && head[i] <= '9')
            ++i;
        if (i < head.size() && !blank(head[i]) && head[i] != '#')
            return false;
    }
    if (kind > '3')
        return true;
    for (skip(); i < head.size(); ++i, skip())
        if (head[i] < '0' || head[i] > '9')
            return false;
    return true;
}

bool netpbm(Bytes head)
{
    if (head.size() < 4 || head[0] != 'P')
        return false;
    const uint8_t kind = head[1];
    if (!((kind >= '1' && kind <= '7') || kind == 'F' || kind == 'f'))
        return false;
    const uint8_t next = head[3];
    if (!blank(head[2]))
        return false;
    if (kind >= '1' && kind <= '6')
        return netpbmNumbers(head, kind);
    if (next == '#' || blank(next))
        return true;
    // The arbitrary map names its fields; the others give their numbers.
    if (kind == '7')
        return std::ranges::any_of(pamFields, [&](std::string_view field) { return at(head, field, 3); });
    return next >= '0' && next <= '9';
}

bool icon(Bytes head)
{
    if (head.size() < 22 || !(at(head, "\0\0\x01\0"sv) || at(head, "\0\0\x02\0"sv)))
        return false;
    const unsigned count = unsigned(head[4]) | unsigned(head[5]) << 8;
    // The first entry's reserved byte, and where its picture lies: after the directory.
    return count > 0 && count <= 1024 && head[9] == 0 && le32(head, 18) >= 6 + 16 * count;
}

bool pcx(Bytes head)
{
    if (head.size() < 4 || head[0] != 0x0A)
        return false;
    const uint8_t version = head[1], coding = head[2], bits = head[3];
    return (version == 0 || (version >= 2 && version <= 5)) && coding <= 1
           && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

bool sgi(Bytes head)
{
    if (head.size() < 12 || head[0] != 0x01 || head[1] != 0xDA)
        return false;
    const unsigned dimensions = unsigned(head[4]) << 8 | head[5];
    return head[2] <= 1 && (head[3] == 1 || head[3] == 2) && dimensions >= 1 && dimensions <= 3
           && (head[6] | head[7]) != 0;
}

namespace {

bool bmp(Bytes head)
{
    if (head.size() < 18 || !at(head, "BM"sv))
        return false;
    static constexpr uint32_t headers[] = {12, 16, 40, 52, 56, 64, 108, 124};
    return std::ranges::find(headers, le32(head, 14)) != std::end(headers);
}

} // namespace

/// A TGA file's header: a colour map present or not, a known kind of picture, a size and a known depth, and
/// no colour map described where there is none.
bool tga(Bytes head)
{
    if (head.size() < 18)
        return false;
    static constexpr uint8_t kinds[] = {1, 2, 3, 9, 10, 11};
    static constexpr uint8_t depths[] = {8, 15, 16, 24, 32};
    const bool mapped = head[1] == 1;
    const bool mapDescribed = std::any_of(head.begin() + 3, head.begin() + 8, [](uint8_t b) { return b != 0; });
    return head[1] <= 1 && std::ranges::find(kinds, head[2]) != std::end(kinds) && mapped == mapDescribed
           && (head[12] | head[13]) != 0 && (head[14] | head[15]) != 0
           && std::ranges::find(depths, head[16]) != std::end(depths) && (head[17] & 0xC0) == 0;
}

namespace {

bool eps(Bytes head)
{
    return at(head, "%!PS-Adobe-"sv) && contains(head.subspan(0, std::min<size_t>(head.size(), 40)), "EPSF"sv);
}

} // namespace

bool fits(Bytes head)
{
    // The first card says the file keeps to the standard, its value in the column every writer puts it.
    return at(head, "SIMPLE  ="sv) && head.size() > 29 && head[29] == 'T';
}

bool xwd(Bytes head)
{
    if (head.size() < 24)
        return false;
    const auto field = [&](size_t i) {
        return uint32_t(head[4 * i]) << 24 | uint32_t(head[4 * i + 1]) << 16 | uint32_t(head[4 * i + 2]) << 8
               | head[4 * i + 3];
    };
    // The header's own length, the dump's version, how its pixels are laid out, their depth and the size.
    return field(0) >= 100 && field(0) < (1U << 16) && field(1) == 7 && field(2) <= 2 && field(3) >= 1 && field(3) <= 32
           && field(4) != 0 && field(5) != 0;
}

/// An X bitmap is C source: its width and height defined under its name, and then its array of bits under
/// the same name, which a header of other C defines lacks.
bool xbm(Bytes head)
{
    if (!at(head, "#define "sv))
        return false;
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    const auto end = text.find_first_of(" \t", 8);
    if (end == std::string_view::npos || end < 8 + 6 || text.substr(end - 6, 6) != "_width"sv)
        return false;
    const std::string name(text.substr(8, end - 6 - 8));
    if (text.find("#define " + name + "_height") == std::string_view::npos)
        return false;
    const auto bits = text.find(name + "_bits[");
    if (bits == std::string_view::npos
        || (bits > 0 && (std::isalnum(uint8_t(text[bits - 1])) || text[bits - 1] == '_')))
        return false;
    const auto declared = text.rfind("static", bits);
    return declared != std::string_view::npos
           && text.substr(declared, bits - declared).find(';') == std::string_view::npos;
}

namespace {

/// A film scan of the older kind: its mark in either byte order, a generic header of the one length it
/// has, and the picture after it.
bool cineon(Bytes head)
{
    const bool big = at(head, "\x80\x2A\x5F\xD7"sv);
    if (head.size() < 12 || !(big || at(head, "\xD7\x5F\x2A\x80"sv)))
        return false;
    const auto field = [&](size_t offset) {
        const uint32_t little = le32(head, offset);
        return big ? std::byteswap(little) : little;
    };
    return field(8) == 1024 && field(4) >= 1024;
}

/// The picture library's own format: a text header whose first key names it.
bool miff(Bytes head)
{
    return at(head, "id=ImageMagick"sv) && head.size() > 14 && blank(head[14]);
}

/// A picture of the image processing format: its mark, the file type of a picture, the one release and
/// version it has, and a known byte order.
bool viff(Bytes head)
{
    return at(head, "\xAB\x01\x01\x03"sv) && head.size() > 4
           && (head[4] == 0x02 || head[4] == 0x04 || head[4] == 0x08 || head[4] == 0x0A);
}

} // namespace

bool isPicture(Bytes head, Bytes tail)
{
    if (std::ranges::any_of(plain, [&](std::string_view prefix) { return at(head, prefix); }))
        return true;
    if (at(head, "RIFF"sv) && at(head, "WEBP"sv, 8))
        return true;
    if (at(head, "ftypcrx "sv, 4))
        return true; // a camera raw in a movie's boxes
    // A TGA file names itself only at its end, and only in its second version; its header alone is checked.
    if (tail.size() >= 18 && at(tail, "TRUEVISION-XFILE.\0"sv, tail.size() - 18))
        return true;
    return netpbm(head) || icon(head) || pcx(head) || bmp(head) || eps(head) || tga(head) || sgi(head) || fits(head)
           || xwd(head) || xbm(head) || cineon(head) || miff(head) || viff(head);
}

bool isPicture(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<uint8_t> head(headLength), tail(tailLength);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    head.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    in.clear();
    in.seekg(0, std::ios::end);
    const auto size = std::streamoff(in.tellg());
    if (size < 0)
        return false;
    const auto from = std::max<std::streamoff>(0, size - std::streamoff(tailLength));
    in.seekg(from);
    in.read(reinterpret_cast<char*>(tail.data()), std::streamsize(tail.size()));
    tail.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return isPicture(head, tail);
}

} // namespace plivok::PictureSignatures
