#include "kit/media/helper/ImageFormats.h"

#include <jxl/decode.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace plivok {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view signatureBox{"\0\0\0\x0CJXL \r\n\x87\n", 12};

struct Box {
    std::string_view type;
    size_t start = 0;
    size_t payload = 0; ///< where its content begins
    size_t end = 0;
};

/// The top-level boxes of a JPEG XL container; none when they do not add up to the file.
std::optional<std::vector<Box>> boxes(std::span<const uint8_t> bytes)
{
    std::vector<Box> found;
    size_t p = 0;
    while (p < bytes.size()) {
        if (bytes.size() - p < 8)
            return std::nullopt;
        uint64_t size =
            uint64_t(bytes[p]) << 24 | uint64_t(bytes[p + 1]) << 16 | uint64_t(bytes[p + 2]) << 8 | bytes[p + 3];
        size_t header = 8;
        if (size == 1) {
            if (bytes.size() - p < 16)
                return std::nullopt;
            size = 0;
            for (size_t i = 8; i < 16; ++i)
                size = size << 8 | bytes[p + i];
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - p;
        }
        if (size < header || size > bytes.size() - p)
            return std::nullopt;
        found.push_back({std::string_view(reinterpret_cast<const char*>(bytes.data() + p + 4), 4), p, p + header,
                         p + size_t(size)});
        p += size_t(size);
    }
    return found;
}

/// Boxes that make up the picture: the signature, the file type, the level and the code stream, whole or
/// in parts. Every other box (Exif, XMP, JUMBF, their compressed forms, the JPEG reconstruction data
/// that points into them) says something about the picture or is not known here.
bool pictureBox(std::string_view type)
{
    static constexpr std::string_view kept[] = {"JXL "sv, "ftyp"sv, "jxll"sv, "jxlc"sv, "jxlp"sv};
    return std::ranges::find(kept, type) != std::end(kept);
}

QByteArray be32(uint32_t value)
{
    const char four[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(four, 4);
}

/// Size and orientation from the code stream's own header.
std::optional<JxlBasicInfo> basicInfo(std::span<const uint8_t> bytes)
{
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    if (!decoder)
        return std::nullopt;
    std::optional<JxlBasicInfo> found;
    if (JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO) == JXL_DEC_SUCCESS
        && JxlDecoderSetInput(decoder, bytes.data(), bytes.size()) == JXL_DEC_SUCCESS) {
        JxlDecoderCloseInput(decoder);
        if (JxlDecoderProcessInput(decoder) == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info{};
            if (JxlDecoderGetBasicInfo(decoder, &info) == JXL_DEC_SUCCESS)
                found = info;
        }
    }
    JxlDecoderDestroy(decoder);
    return found;
}

} // namespace

std::optional<ImageSource> openJXL(ImageSource source, std::span<const uint8_t> bytes)
{
    const auto info = basicInfo(bytes);
    if (!info || info->xsize == 0 || info->ysize == 0)
        return std::nullopt;
    ImageMeta meta;
    meta.width = info->xsize;
    meta.height = info->ysize;
    meta.orientation = int(info->orientation);
    if (std::memcmp(bytes.data(), signatureBox.data(), std::min(bytes.size(), signatureBox.size())) == 0) {
        const auto all = boxes(bytes);
        if (!all)
            return std::nullopt;
        for (const Box& box : *all) {
            const auto content = bytes.subspan(box.payload, box.end - box.payload);
            if (box.type == "Exif"sv && content.size() >= 4) {
                const uint32_t skip =
                    uint32_t(content[0]) << 24 | uint32_t(content[1]) << 16 | uint32_t(content[2]) << 8 | content[3];
                const auto tiff = content.subspan(4 + std::min<size_t>(skip, content.size() - 4));
                meta.exifBlock = QByteArray(reinterpret_cast<const char*>(tiff.data()), qsizetype(tiff.size()));
                // The picture turns as its code stream says, whatever the Exif block says.
                if (auto facts = ExifTags::read(tiff); facts && skip <= content.size() - 4)
                    meta.exif = std::move(*facts);
                else
                    meta.exif.forbidden.push_back(0); // a block that cannot be read cannot be shown clean
            } else if (box.type == "xml "sv) {
                meta.xmp = QByteArray(reinterpret_cast<const char*>(content.data()), qsizetype(content.size()));
            } else if (!pictureBox(box.type)) {
                meta.exif.forbidden.push_back(0); // what it holds is not read here, so it cannot be shown clean
            }
        }
    }
    source.type = FileType::forId(types::jpegXL);
    source.images.push_back(std::move(meta));
    return source;
}

bool copyJXL(std::span<const uint8_t> bytes, const QByteArray& exif, const std::filesystem::path& out)
{
    QByteArray kept;
    if (std::memcmp(bytes.data(), signatureBox.data(), std::min(bytes.size(), signatureBox.size())) != 0) {
        // A bare code stream has no place for anything but the picture.
        kept = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    } else {
        const auto all = boxes(bytes);
        if (!all)
            return false;
        bool codeStream = false;
        for (const Box& box : *all) {
            if (!pictureBox(box.type))
                continue;
            // The capture dates go in an Exif box of their own, before the picture.
            if (!codeStream && (box.type == "jxlc"sv || box.type == "jxlp"sv) && !exif.isEmpty())
                kept += be32(uint32_t(8 + 4 + exif.size())) + "Exif" + be32(0) + exif;
            codeStream = codeStream || box.type == "jxlc"sv || box.type == "jxlp"sv;
            kept.append(reinterpret_cast<const char*>(bytes.data() + box.start), qsizetype(box.end - box.start));
        }
        if (!codeStream)
            return false;
    }
    writeFileSynced(out, kept);
    return true;
}

} // namespace plivok
