#include "kit/media/helper/StillDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "kit/media/helper/FramePixels.h"
#include "kit/media/helper/LateLibrary.h"
#include "kit/media/helper/PictureSignatures.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace plivok::StillDecoder {

namespace {

using namespace std::string_view_literals;
using Bytes = std::span<const uint8_t>;

const LateLibraries codecs{"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                           "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)};
PLIVOK_LATE(codecs, av_frame_alloc);
PLIVOK_LATE(codecs, av_frame_free);
PLIVOK_LATE(codecs, av_log_set_level);
PLIVOK_LATE(codecs, av_new_packet);
PLIVOK_LATE(codecs, av_packet_alloc);
PLIVOK_LATE(codecs, av_packet_free);
PLIVOK_LATE(codecs, avcodec_alloc_context3);
PLIVOK_LATE(codecs, avcodec_find_decoder);
PLIVOK_LATE(codecs, avcodec_free_context);
PLIVOK_LATE(codecs, avcodec_open2);
PLIVOK_LATE(codecs, avcodec_receive_frame);
PLIVOK_LATE(codecs, avcodec_send_packet);

struct Deleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
template <class T>
using Owned = std::unique_ptr<T, Deleter>;

/// A picture as its header tells it: the decoder made for its type, its size, and the bytes that decoder
/// is given.
struct Header {
    const char* type = nullptr;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int64_t width = 0;
    int64_t height = 0;
    Bytes coded;
    /// What the decoder is given in place of `coded`, when the file does not hold it as it stands.
    std::vector<uint8_t> rebuilt;
};

bool at(Bytes bytes, std::string_view prefix, size_t offset = 0)
{
    return bytes.size() >= offset + prefix.size()
           && std::memcmp(bytes.data() + offset, prefix.data(), prefix.size()) == 0;
}

uint32_t number(Bytes bytes, size_t offset, int length, bool bigEndian)
{
    uint32_t value = 0;
    for (int i = 0; i < length; ++i)
        value =
            bigEndian ? value << 8 | bytes[offset + size_t(i)] : value | uint32_t(bytes[offset + size_t(i)]) << (8 * i);
    return value;
}

bool blank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// The words of a portable bitmap's header, comments stepped over.
class Words {
public:
    explicit Words(Bytes bytes) : bytes_(bytes) {}
    std::string_view next()
    {
        while (p_ < bytes_.size() && (blank(bytes_[p_]) || bytes_[p_] == '#'))
            if (bytes_[p_++] == '#')
                while (p_ < bytes_.size() && bytes_[p_] != '\n')
                    ++p_;
        const size_t from = p_;
        while (p_ < bytes_.size() && !blank(bytes_[p_]) && bytes_[p_] != '#')
            ++p_;
        return {reinterpret_cast<const char*>(bytes_.data()) + from, p_ - from};
    }
    std::optional<int64_t> count()
    {
        const std::string_view word = next();
        if (word.empty() || word.size() > 10)
            return std::nullopt;
        int64_t value = 0;
        for (const char c : word) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    }

private:
    Bytes bytes_;
    size_t p_ = 2;
};

std::optional<Header> netpbm(Bytes bytes)
{
    Header header{"public.ppm", AV_CODEC_ID_PPM, 0, 0, bytes};
    Words words(bytes);
    switch (bytes[1]) {
    case '1':
    case '4':
        header.type = "public.pbm", header.codec = AV_CODEC_ID_PBM;
        break;
    case '2':
    case '5':
        header.type = "public.pgm", header.codec = AV_CODEC_ID_PGM;
        break;
    case '3':
    case '6':
        break;
    case '7':
        // The arbitrary map names its fields, in any order, up to the end of its header.
        header.codec = AV_CODEC_ID_PAM;
        for (std::string_view word = words.next(); !word.empty() && word != "ENDHDR"sv; word = words.next())
            if (word == "WIDTH"sv || word == "HEIGHT"sv)
                (word == "WIDTH"sv ? header.width : header.height) = words.count().value_or(0);
        return header;
    case 'F':
    case 'f':
        header.codec = AV_CODEC_ID_PFM;
        break;
    default:
        return std::nullopt;
    }
    header.width = words.count().value_or(0);
    header.height = words.count().value_or(0);
    return header;
}

/// A JPEG 2000 code stream's size, from its first marker segment; the stream alone is handed on.
std::optional<Header> codeStream(Bytes stream)
{
    if (!at(stream, "\xFF\x4F\xFF\x51"sv) || stream.size() < 24)
        return std::nullopt;
    const uint32_t right = number(stream, 8, 4, true), bottom = number(stream, 12, 4, true);
    const uint32_t left = number(stream, 16, 4, true), top = number(stream, 20, 4, true);
    if (right <= left || bottom <= top)
        return std::nullopt;
    return Header{"public.jpeg-2000", AV_CODEC_ID_JPEG2000, right - left, bottom - top, stream};
}

/// The first code stream box of a JPEG 2000 file.
std::optional<Header> jp2(Bytes bytes)
{
    uint64_t p = 0;
    while (p + 8 <= bytes.size()) {
        uint64_t size = number(bytes, size_t(p), 4, true), content = 8;
        if (size == 1) {
            if (p + 16 > bytes.size())
                return std::nullopt;
            size = uint64_t(number(bytes, size_t(p) + 8, 4, true)) << 32 | number(bytes, size_t(p) + 12, 4, true);
            content = 16;
        } else if (size == 0) {
            size = bytes.size() - p;
        }
        if (size < content || size > bytes.size() - p)
            return std::nullopt;
        if (at(bytes, "jp2c"sv, size_t(p) + 4))
            return codeStream(bytes.subspan(size_t(p + content), size_t(size - content)));
        p += size;
    }
    return std::nullopt;
}

/// An OpenEXR file's size, from its data window among the attributes of its header.
std::optional<Header> exr(Bytes bytes)
{
    size_t p = 8;
    const auto text = [&]() -> std::optional<std::string_view> {
        const auto* end = static_cast<const uint8_t*>(std::memchr(bytes.data() + p, 0, bytes.size() - p));
        if (end == nullptr)
            return std::nullopt;
        const std::string_view word(reinterpret_cast<const char*>(bytes.data()) + p, size_t(end - bytes.data()) - p);
        p += word.size() + 1;
        return word;
    };
    while (p < bytes.size()) {
        const auto name = text();
        if (!name || name->empty())
            return std::nullopt;
        const auto kind = text();
        if (!kind || p + 4 > bytes.size())
            return std::nullopt;
        const uint32_t size = number(bytes, p, 4, false);
        p += 4;
        if (size > bytes.size() - p)
            return std::nullopt;
        if (*name == "dataWindow"sv && *kind == "box2i"sv && size == 16) {
            const auto corner = [&](size_t i) { return int64_t(int32_t(number(bytes, p + 4 * i, 4, false))); };
            return Header{"com.ilm.openexr-image", AV_CODEC_ID_EXR, corner(2) - corner(0) + 1,
                          corner(3) - corner(1) + 1, bytes};
        }
        p += size;
    }
    return std::nullopt;
}

/// An icon's first picture: a PNG of its own, or a bitmap without its file header, whose height counts its
/// mask of transparency as well. That bitmap is handed on with the file header it lacks and its own
/// height; the mask after its rows is left unread.
std::optional<Header> icon(Bytes bytes)
{
    const uint32_t offset = number(bytes, 18, 4, false), length = number(bytes, 14, 4, false);
    if (offset > bytes.size() || length > bytes.size() - offset)
        return std::nullopt;
    const Bytes picture = bytes.subspan(offset, length);
    if (at(picture, "\x89PNG\r\n\x1A\n"sv) && picture.size() >= 24)
        return Header{"com.microsoft.ico", AV_CODEC_ID_PNG, number(picture, 16, 4, true), number(picture, 20, 4, true),
                      picture};
    if (picture.size() < 40)
        return std::nullopt;
    const uint32_t info = number(picture, 0, 4, false), bits = number(picture, 14, 2, false);
    const auto height = int32_t(number(picture, 8, 4, false));
    const uint32_t colours =
        bits <= 8 ? (number(picture, 32, 4, false) ? number(picture, 32, 4, false) : 1u << bits) : 0;
    if (info < 40 || info > picture.size() || number(picture, 16, 4, false) != 0 || height <= 0 || height % 2 != 0
        || colours > 256)
        return std::nullopt;
    Header header{"com.microsoft.ico", AV_CODEC_ID_BMP, int32_t(number(picture, 4, 4, false)), height / 2, picture};
    header.rebuilt.assign({'B', 'M'});
    for (const uint32_t field : {uint32_t(14 + picture.size()), 0u, 14 + info + 4 * colours})
        for (int i = 0; i < 4; ++i)
            header.rebuilt.push_back(uint8_t(field >> (8 * i)));
    header.rebuilt.insert(header.rebuilt.end(), picture.begin(), picture.end());
    for (int i = 0; i < 4; ++i)
        header.rebuilt[14 + 8 + size_t(i)] = uint8_t(uint32_t(height / 2) >> (8 * i));
    return header;
}

/// The decimal number at `p` in `text`, blanks before it stepped over; `p` is left after it.
int64_t decimal(std::string_view text, size_t& p)
{
    while (p < text.size() && blank(uint8_t(text[p])))
        ++p;
    int64_t value = 0;
    for (int digits = 0; p < text.size() && text[p] >= '0' && text[p] <= '9' && digits < 9; ++p, ++digits)
        value = value * 10 + (text[p] - '0');
    return value;
}

std::string_view start(Bytes bytes, size_t within)
{
    return {reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), within)};
}

/// The number after the first `name` in the start of an X bitmap, where its defines give its size.
int64_t defined(Bytes bytes, std::string_view name)
{
    const std::string_view text = start(bytes, 1024);
    size_t p = text.find(name);
    return p == std::string_view::npos ? 0 : decimal(text, p += name.size());
}

/// An X pixmap's size: the first two numbers of its first string.
std::optional<Header> xpm(Bytes bytes)
{
    const std::string_view text = start(bytes, 4096);
    size_t p = text.find('"');
    if (p == std::string_view::npos)
        return std::nullopt;
    const int64_t width = decimal(text, ++p);
    return Header{"org.x.xpm-image", AV_CODEC_ID_XPM, width, decimal(text, p), bytes};
}

/// A FITS picture's size from the cards of its first header, up to the one that ends it. The decoder is
/// given what follows the first card, which says only that the file keeps to the standard.
std::optional<Header> fits(Bytes bytes)
{
    constexpr size_t card = 80;
    Header header{"gov.nasa.fits-image", AV_CODEC_ID_FITS, 0, 0, bytes.subspan(std::min(bytes.size(), card))};
    for (size_t p = 0; p + card <= bytes.size(); p += card) {
        const Bytes line = bytes.subspan(p, card);
        if (at(line, "END     "sv))
            return header;
        size_t value = 9;
        if (at(line, "NAXIS1  ="sv))
            header.width = decimal(start(line, card), value);
        else if (at(line, "NAXIS2  ="sv))
            header.height = decimal(start(line, card), value);
    }
    return std::nullopt;
}

/// A lossless JPEG of the LS kind: its segments from the start up to its frame header, which gives the
/// size. A frame header of any other kind, or the scan before any, is a JPEG the JPEG routes take.
std::optional<Header> jpegLossless(Bytes bytes)
{
    size_t p = 2;
    while (p + 4 <= bytes.size() && bytes[p] == 0xFF) {
        const uint8_t marker = bytes[p + 1];
        if (marker == 0xF7)
            return p + 9 <= bytes.size()
                       ? std::optional(Header{"org.jpeg.jpeg-ls", AV_CODEC_ID_JPEGLS, number(bytes, p + 7, 2, true),
                                              number(bytes, p + 5, 2, true), bytes})
                       : std::nullopt;
        if ((marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDA)
            return std::nullopt;
        p += 2 + number(bytes, p + 2, 2, true);
    }
    return std::nullopt;
}

std::optional<Header> header(Bytes bytes)
{
    const Bytes head = bytes.subspan(0, std::min(bytes.size(), PictureSignatures::headLength));
    if (at(bytes, "8BPS\0\x01"sv)) {
        // The large form of a layered picture is not one the decoder reads.
        if (bytes.size() < 26)
            return std::nullopt;
        return Header{"com.adobe.photoshop-image", AV_CODEC_ID_PSD, number(bytes, 18, 4, true),
                      number(bytes, 14, 4, true), bytes};
    }
    if (at(bytes, "\xFF\xD8\xFF"sv))
        return jpegLossless(bytes);
    if (at(bytes, "\0\0\0\x0CjP  \r\n\x87\n"sv))
        return jp2(bytes);
    if (at(bytes, "\xFF\x4F\xFF\x51"sv))
        return codeStream(bytes);
    if (at(bytes, "\x76\x2F\x31\x01"sv))
        return exr(bytes);
    if (PictureSignatures::netpbm(head))
        return netpbm(bytes);
    if (PictureSignatures::pcx(head) && bytes.size() >= 128)
        return Header{"com.zsoft.pcx", AV_CODEC_ID_PCX,
                      int64_t(number(bytes, 8, 2, false)) - number(bytes, 4, 2, false) + 1,
                      int64_t(number(bytes, 10, 2, false)) - number(bytes, 6, 2, false) + 1, bytes};
    if (PictureSignatures::icon(head))
        return icon(bytes);
    // A film scan's size lies in its picture header, after the file header, in the byte order its magic shows.
    if ((at(bytes, "SDPX"sv) || at(bytes, "XPDS"sv)) && bytes.size() >= 780)
        return Header{"org.smpte.dpx-image", AV_CODEC_ID_DPX, number(bytes, 772, 4, bytes[0] == 'S'),
                      number(bytes, 776, 4, bytes[0] == 'S'), bytes};
    if (PictureSignatures::sgi(head))
        return Header{"com.sgi.sgi-image", AV_CODEC_ID_SGI, number(bytes, 6, 2, true), number(bytes, 8, 2, true),
                      bytes};
    if (PictureSignatures::fits(head))
        return fits(bytes);
    if (PictureSignatures::xwd(head))
        return Header{"org.x.xwd-image", AV_CODEC_ID_XWD, number(bytes, 16, 4, true), number(bytes, 20, 4, true),
                      bytes};
    if (at(bytes, "/* XPM */"sv))
        return xpm(bytes);
    if (PictureSignatures::xbm(head))
        return Header{"org.x.xbm-image", AV_CODEC_ID_XBM, defined(bytes, "_width"sv), defined(bytes, "_height"sv),
                      bytes};
    if (PictureSignatures::tga(head))
        return Header{"com.truevision.tga-image", AV_CODEC_ID_TARGA, number(bytes, 12, 2, false),
                      number(bytes, 14, 2, false), bytes};
    return std::nullopt;
}

} // namespace

const FileType* typeOf(Bytes bytes)
{
    const auto told = header(bytes);
    return told ? FileType::forId(told->type) : nullptr;
}

std::optional<ImageSource> open(ImageSource source, Bytes bytes, bool* tooLarge)
{
    const auto told = header(bytes);
    if (!told || told->width <= 0 || told->height <= 0)
        return std::nullopt;
    if (!ImageCodecs::fitsInMemory(told->width, told->height)) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    source.type = FileType::forId(told->type);
    source.images.push_back(ImageMeta{.width = told->width, .height = told->height});
    return source;
}

std::optional<Pixels> decode(Bytes bytes)
{
    const auto told = header(bytes);
    if (!told || !ImageCodecs::fitsInMemory(told->width, told->height))
        return std::nullopt;
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_decoder(told->codec);
    if (codec == nullptr)
        return std::nullopt;
    Owned<AVCodecContext> context(avcodec_alloc_context3(codec));
    if (!context)
        return std::nullopt;
    context->thread_count = 1;
    // The decoder may hold no more than the header told, whatever it reads further on; its buffers are
    // counted with the rows padded to whole blocks.
    context->max_pixels = (told->width + 64) * (told->height + 64);
    context->err_recognition = AV_EF_EXPLODE;
    const Bytes coded = told->rebuilt.empty() ? told->coded : Bytes(told->rebuilt);
    Owned<AVPacket> packet(av_packet_alloc());
    Owned<AVFrame> frame(av_frame_alloc());
    if (avcodec_open2(context.get(), codec, nullptr) < 0 || !packet || !frame
        || coded.size() > size_t(std::numeric_limits<int>::max()) || av_new_packet(packet.get(), int(coded.size())) < 0)
        return std::nullopt;
    std::memcpy(packet->data, coded.data(), coded.size());
    if (avcodec_send_packet(context.get(), packet.get()) < 0)
        return std::nullopt;
    avcodec_send_packet(context.get(), nullptr);
    if (avcodec_receive_frame(context.get(), frame.get()) < 0 || frame->width != told->width
        || frame->height != told->height)
        return std::nullopt;
    return framePixels(*frame);
}

} // namespace plivok::StillDecoder
