/*
 * Tells a file's format from its leading bytes and gathers the size, metadata and colour profile
 * of the images in it. ImageSource::open maps the file, tries the signatures in a fixed order and
 * hands an ImageSource by value to the opener for that format, which returns it filled or returns
 * none. JPEG, PNG, WebP and TIFF are read from the mapped bytes, while the libraries for GIF, HEIF
 * and camera raw open the file again by its path. Exif blocks from JPEG, PNG, WebP and HEIF all
 * pass through takeExif, so they are judged alike. GIF frame sizes and HEIF item counts are
 * checked before the costly read, and `tooLarge` carries such a refusal to the caller.
 */
#include "kit/media/helper/ImageFile.h"

#include "kit/media/Bytes.h"
#include "kit/media/CleanHEIF.h"
#include "kit/media/CleanJPEG.h"
#include "kit/media/MappedFile.h"
#include "kit/media/helper/ImageFormats.h"
#include "kit/media/helper/JpegFailure.h"
#include "kit/media/helper/JpegSegments.h"
#include "kit/media/helper/LateHeif.h"
#include "kit/media/helper/PngReader.h"
#include "kit/media/helper/StillDecoder.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <tiffio.h>
#include <webp/demux.h>
#include <zlib.h>

#include <QList>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace plivok {

namespace {

// Compares at an offset and gives false when the bytes end too early, so callers need no length
// check of their own. A prefix that holds a NUL must come as a string_view with its length: a bare
// literal would be cut at its first NUL and match too much.
bool starts(std::span<const uint8_t> bytes, std::string_view prefix, size_t at = 0)
{
    return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// Keeps a copy of the block and the facts read from it. The orientation is lifted out of the facts
// into the meta, where the TIFF opener also puts its own.
void takeExif(ImageMeta& meta, std::span<const uint8_t> block)
{
    // JPEG puts this six-byte header before the TIFF structure, and other containers sometimes
    // carry it along. Offsets inside the block count from the TIFF header, so it has to go before
    // the block is stored or read.
    if (starts(block, std::string_view("Exif\0\0", 6)))
        block = block.subspan(6);
    meta.exifBlock = QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    if (auto facts = ExifTags::read(block)) {
        meta.exif = std::move(*facts);
        meta.orientation = meta.exif.orientation;
    } else {
        // A block that cannot be read cannot be shown clean.
        meta.exif.forbidden.push_back(0);
    }
}

/// One JPEG image's size and metadata, and the payload of its multi-picture index when it has one.
std::optional<ImageMeta> readJPEG(std::span<const uint8_t> bytes, QByteArray* mpf)
{
    // Zeroed and given its error handler before anything else, because creating the decompressor
    // can already fail. Destroying a struct that is still zero does nothing, so the failure branch
    // below works at whatever step the jump came from.
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = failure.quiet();
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // Only the segments read below are held; the rest are stepped over.
    JpegSegments segments(info, {JPEG_APP0 + 1, JPEG_APP0 + 2, JPEG_APP0 + 13});
    jpeg_read_header(&info, TRUE);
    ImageMeta meta;
    meta.width = info.image_width;
    meta.height = info.image_height;
    // The saved segments belong to libjpeg and go with the decompressor, so whatever is kept is
    // copied here. Exif and XMP share the APP1 marker and are told apart by their leading string;
    // for XMP its 29 bytes, NUL included, are cut off. The first multi-picture segment is kept, a
    // later one ignored.
    for (auto* marker = info.marker_list; marker; marker = marker->next) {
        const std::span<const uint8_t> data{marker->data, marker->data_length};
        if (marker->marker == JPEG_APP0 + 1 && starts(data, std::string_view("Exif\0", 5)))
            takeExif(meta, data);
        else if (marker->marker == JPEG_APP0 + 1
                 && starts(data, std::string_view("http://ns.adobe.com/xap/1.0/\0", 29)))
            meta.xmp = QByteArray(reinterpret_cast<const char*>(data.data() + 29), qsizetype(data.size() - 29));
        else if (marker->marker == JPEG_APP0 + 13
                 && QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()))
                        .contains("8BIM\x04\x04"))
            meta.iptc = true;
        else if (mpf && mpf->isEmpty() && marker->marker == JPEG_APP0 + 2 && starts(data, std::string_view("MPF\0", 4)))
            *mpf = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    }
    // libjpeg joins the profile from the saved APP2 segments, which is one reason that marker is
    // in the list above. It allocates the result with malloc and leaves it to the caller, hence
    // the free, and it must be asked before the decompressor is destroyed.
    JOCTET* icc = nullptr;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(&info, &icc, &iccLength)) {
        meta.icc = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(iccLength));
        std::free(icc);
    }
    jpeg_destroy_decompress(&info);
    return meta;
}

/// The images that a multi-picture index lists after the primary one (a gain map, a depth map, a
/// preview), each as its own header reads. One that is not where the index says, or does not read, is
/// no image a viewer shows and is not counted.
std::vector<ImageMeta> secondaryJPEGs(std::span<const uint8_t> bytes)
{
    constexpr size_t mostImages = 256;
    std::vector<ImageMeta> found;
    const auto indexAt = ImageCodecs::jpegIndexAt(bytes);
    if (!indexAt)
        return found;
    // Offsets in the index count from this header and not from the start of the file, so it is
    // added to each one below.
    const std::int64_t header = *indexAt;
    std::vector<CleanJPEG::MPFEntry> entries;
    try {
        entries = CleanJPEG::mpfEntries(bytes, header);
    } catch (const std::exception&) {
        return found;
    }
    // Entry 0 is the primary image, which openJPEG has already read. The cap bounds the work a
    // long index can ask for.
    for (size_t i = 1; i < entries.size() && i <= mostImages; ++i) {
        // With the header at 1000, an entry of offset 5000 and size 2000 starts at 6000 and needs
        // a file of at least 8000 bytes. The size is taken from the file's length instead of being
        // added to the start, so a huge value cannot overflow the test. A start at or before the
        // header is passed over, and the bytes there must open like a JPEG.
        const std::int64_t start = header + entries[i].offset;
        if (entries[i].size <= 0 || start <= header || start > std::int64_t(bytes.size()) - entries[i].size
            || !starts(bytes, "\xFF\xD8\xFF", size_t(start)))
            continue;
        // The null argument means that an index inside a secondary image is not followed, so the
        // search stays one level deep.
        if (auto meta = readJPEG(bytes.subspan(size_t(start), size_t(entries[i].size)), nullptr))
            found.push_back(std::move(*meta));
    }
    return found;
}

// The primary image comes first, then those its index lists. The payload that readJPEG hands back
// serves only as a sign that there is an index: its offsets need the header's place in the file,
// which secondaryJPEGs finds for itself.
std::optional<ImageSource> openJPEG(ImageSource source, std::span<const uint8_t> bytes)
{
    QByteArray mpf;
    auto primary = readJPEG(bytes, &mpf);
    if (!primary)
        return std::nullopt;
    source.type = FileType::forId(types::jpeg);
    source.images.push_back(std::move(*primary));
    if (!mpf.isEmpty())
        std::ranges::move(secondaryJPEGs(bytes), std::back_inserter(source.images));
    return source;
}

// Inflates a zlib stream in steps of 64 KiB and returns what came out, even when the stream breaks
// off or is damaged. The limit is tested before each step, so the result can pass it by less than
// one buffer. At the default of 64 MiB that is 1024 full steps, which keeps a small chunk from
// unfolding into all of memory.
QByteArray inflated(std::span<const uint8_t> stream, size_t limit = 64u << 20)
{
    QByteArray out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return out;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK && size_t(out.size()) < limit) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        if (status == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    return out;
}

// The text of a tEXt, zTXt or iTXt chunk, and its keyword.
std::pair<QByteArray, QByteArray> pngText(const QString& type, std::span<const uint8_t> data)
{
    const auto* begin = reinterpret_cast<const char*>(data.data());
    // Wraps the chunk without copying it, so `all` is good only while the file stays mapped.
    // Without a NUL there is no keyword to split off, and the whole chunk is returned as the key
    // with an empty text.
    const QByteArray all = QByteArray::fromRawData(begin, qsizetype(data.size()));
    const auto nul = all.indexOf('\0');
    if (nul < 0)
        return {all, {}};
    const QByteArray key = all.left(nul);
    if (type == u"tEXt"_s)
        return {key, all.mid(nul + 1)};
    if (type == u"zTXt"_s)
        return {key, inflated(data.subspan(size_t(nul) + 2))};
    // iTXt: keyword, flag, method, language, NUL, translated keyword, NUL, text.
    if (all.size() < nul + 3)
        return {key, {}};
    // For the 17-byte keyword "XML:com.adobe.xmp" the NUL is at 17, the flag at 18, the method at
    // 19 and the language starts at 20. With language and translated keyword both empty, their
    // NULs are at 20 and 21 and the text starts at 22. Only the flag decides whether the text is
    // inflated.
    const bool compressed = all[nul + 1] != 0;
    auto at = all.indexOf('\0', nul + 3);
    if (at < 0)
        return {key, {}};
    at = all.indexOf('\0', at + 1);
    if (at < 0)
        return {key, {}};
    const auto text = data.subspan(size_t(at) + 1);
    return {key, compressed ? inflated(text)
                            : QByteArray(reinterpret_cast<const char*>(text.data()), qsizetype(text.size()))};
}

// "Raw profile type ..." texts: a line with the name, a line with the length, then hexadecimal digits.
QByteArray rawProfile(const QByteArray& text)
{
    const QList<QByteArray> lines = text.trimmed().split('\n');
    if (lines.size() < 3)
        return {};
    QByteArray hex;
    for (qsizetype i = 2; i < lines.size(); ++i)
        hex.append(lines[i].trimmed());
    return QByteArray::fromHex(hex);
}

// Walks the chunks once, filling a single meta, and then repeats it for each frame. Where several
// chunks carry the same kind of metadata, the later one replaces the earlier.
std::optional<ImageSource> openPNG(ImageSource source, std::span<const uint8_t> bytes)
{
    std::vector<PngReader::Chunk> chunks;
    try {
        chunks = PngReader::chunks(bytes);
    } catch (const PngError&) {
        return std::nullopt;
    }
    // The format demands IHDR first with exactly 13 bytes, and the fixed reads of width and height
    // below rely on it.
    if (chunks.front().type != u"IHDR"_s || chunks.front().length != 13)
        return std::nullopt;
    ImageMeta meta;
    const auto be32 = [&](int64_t at) {
        return int64_t(bytes[size_t(at)]) << 24 | int64_t(bytes[size_t(at) + 1]) << 16
               | int64_t(bytes[size_t(at) + 2]) << 8 | int64_t(bytes[size_t(at) + 3]);
    };
    // A chunk starts with its length and type, four bytes each, so its data begins at start + 8.
    // With IHDR right behind the 8-byte signature, the width is in bytes 16 to 19 and the height
    // in 20 to 23, the highest byte first.
    meta.width = be32(chunks.front().start + 8);
    meta.height = be32(chunks.front().start + 12);
    bool hasData = false;
    bool animated = false;
    // Counted from the frame control chunks actually present, not from the number the animation
    // header declares.
    size_t frames = 0;
    for (const auto& chunk : chunks) {
        const auto data = bytes.subspan(size_t(chunk.start + 8), size_t(chunk.length));
        if (chunk.type == u"IDAT"_s)
            hasData = true;
        else if (chunk.type == u"acTL"_s)
            animated = animated || !hasData; // after the picture, it animates nothing
        else if (chunk.type == u"fcTL"_s)
            ++frames;
        else if (chunk.type == u"eXIf"_s)
            takeExif(meta, data);
        else if (chunk.type == u"iCCP"_s) {
            // The profile's name ends with a NUL, then comes one byte for the compression method,
            // then the stream. For a three-letter name the NUL is at 3 and the stream starts at 5.
            // A chunk too short for that leaves the profile empty.
            const auto nul = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()))
                                 .indexOf('\0');
            if (nul >= 0 && size_t(nul) + 2 <= data.size())
                meta.icc = inflated(data.subspan(size_t(nul) + 2));
        } else if (chunk.type == u"tEXt"_s || chunk.type == u"zTXt"_s || chunk.type == u"iTXt"_s) {
            const auto [key, text] = pngText(chunk.type, data);
            // Some tools store metadata as plain text chunks under these keywords, so they must
            // count just as the chunks made for it do. The decoded profile is a temporary, which
            // is enough because takeExif copies the block into the meta.
            if (key == "XML:com.adobe.xmp")
                meta.xmp = text;
            else if (key == "Raw profile type exif" || key == "Raw profile type APP1")
                takeExif(meta, view(rawProfile(text)));
            else if (key == "Raw profile type iptc" || key == "Raw profile type 8bim")
                meta.iptc = true;
            else if (key == "Raw profile type xmp")
                meta.xmp = rawProfile(text);
        }
    }
    if (!hasData)
        return std::nullopt;
    source.type = FileType::forId(types::png);
    // Each frame of an animation is an image, as in a GIF or a WebP: a copy that lost one is not the file.
    source.images.assign(animated && frames > 0 ? frames : 1, meta);
    return source;
}

/// Whether every frame of a GIF is within the pixel limit, by the frames' own descriptors: the frames are
/// stepped over coded, never decoded. A frame may be larger than the screen it is shown on.
bool framesFitInMemory(const std::filesystem::path& path, bool& large)
{
    large = false;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return false;
    bool fits = true;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    // Only a file walked to its end is judged: the full read gives up on any other, but holds each frame it
    // reaches before that, and this walk may not have seen them.
    while (fits && record != TERMINATE_RECORD_TYPE && DGifGetRecordType(gif, &record) == GIF_OK) {
        int code = 0;
        GifByteType* block = nullptr;
        bool read = true;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            read = DGifGetImageDesc(gif) == GIF_OK;
            // A zero side is asked about as one. When the descriptor itself cannot be read, `fits`
            // stays true, so the file is refused as damaged and not as too large.
            fits = !read || ImageCodecs::fitsInMemory(std::max(gif->Image.Width, 1), std::max(gif->Image.Height, 1));
            // The first call gives the first block of coded data and the loop steps to the end of
            // the blocks, marked by a null one. Without that the next record would be looked for
            // in the middle of the picture data.
            read = read && fits && DGifGetCode(gif, &code, &block) == GIF_OK;
            while (read && block)
                read = DGifGetCodeNext(gif, &block) == GIF_OK;
        } else if (record == EXTENSION_RECORD_TYPE) {
            // Step for step as the full read: it asks for a further block even when the first was the end,
            // so a byte after an empty extension is read as a block, not as the next record.
            read = DGifGetExtension(gif, &code, &block) == GIF_OK;
            do
                read = read && DGifGetExtensionNext(gif, &block) == GIF_OK;
            while (read && block);
        }
        if (!read)
            break;
    }
    DGifCloseFile(gif, &error);
    // Large means that a frame failed the pixel test. A file that broke off earlier also gives
    // false, but with `large` false, so openGIF can tell the two apart.
    large = !fits;
    return fits && record == TERMINATE_RECORD_TYPE;
}

std::optional<ImageSource> openGIF(ImageSource source, bool* tooLarge)
{
    // Reading the file decodes every frame and holds them all.
    bool large = false;
    if (!framesFitInMemory(source.path, large)) {
        if (tooLarge)
            *tooLarge = large;
        return std::nullopt;
    }
    int error = 0;
    GifFileType* gif = DGifOpenFileName(source.path.c_str(), &error);
    if (!gif)
        return std::nullopt;
    // From here on a failure must still reach DGifCloseFile, so the result is kept in a flag that
    // guards the loops instead of returning at once.
    const bool read = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    QByteArray xmp;
    // Looks among the extensions stored with each frame for an application block with this 11-byte
    // name and at least one block after it. The packet itself is not kept: the text "XMP" merely
    // makes the field non-empty, so it shows that there is some and cannot be parsed.
    for (int i = 0; read && i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        for (int b = 0; b + 1 < frame.ExtensionBlockCount; ++b)
            if (frame.ExtensionBlocks[b].Function == APPLICATION_EXT_FUNC_CODE
                && frame.ExtensionBlocks[b].ByteCount == 11
                && std::memcmp(frame.ExtensionBlocks[b].Bytes, "XMP DataXMP", 11) == 0)
                xmp = "XMP";
    }
    if (read)
        for (int i = 0; i < gif->ImageCount; ++i) {
            // Each frame is reported at the size of the screen, since a GIF frame may be a patch
            // that covers only part of it.
            ImageMeta meta;
            meta.width = gif->SWidth;
            meta.height = gif->SHeight;
            meta.xmp = xmp;
            source.images.push_back(std::move(meta));
        }
    DGifCloseFile(gif, &error);
    if (!read)
        return std::nullopt;
    source.type = FileType::forId(types::gif);
    return source;
}

// A WebP file holds one Exif, XMP and ICC chunk for all its frames, so one meta is filled and
// repeated per frame. The demuxer and its iterators point into the mapped bytes without owning
// them, so what is kept is copied.
std::optional<ImageSource> openWebP(ImageSource source, std::span<const uint8_t> bytes)
{
    const WebPData data{bytes.data(), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (!demux)
        return std::nullopt;
    const uint32_t frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
    ImageMeta meta;
    meta.width = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
    meta.height = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
    WebPChunkIterator chunk;
    // Chunk numbers count from 1, so this asks for the first. An iterator has to be released only
    // when the call succeeded, and before the demuxer is deleted.
    if (WebPDemuxGetChunk(demux, "EXIF", 1, &chunk)) {
        takeExif(meta, {chunk.chunk.bytes, chunk.chunk.size});
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    if (WebPDemuxGetChunk(demux, "XMP ", 1, &chunk)) {
        meta.xmp = QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        meta.icc = QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), qsizetype(chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
    if (frames == 0 || meta.width == 0)
        return std::nullopt;
    source.type = FileType::forId(types::webp);
    for (uint32_t i = 0; i < frames; ++i)
        source.images.push_back(meta);
    return source;
}

// Lists the top-level images with their metadata and puts the primary one first. The caller must
// have checked the item count already, because the cost lies in the library's reading of the file.
std::optional<ImageSource> openHEIF(ImageSource source, std::span<const uint8_t> bytes)
{
    const auto freeContext = [](heif_context* context) { heif_context_free(context); };
    // The context is freed on every return below. Image handles are not covered by it and are
    // released by hand.
    std::unique_ptr<heif_context, decltype(freeContext)> context(heif_context_alloc(), freeContext);
    if (heif_context_read_from_file(context.get(), source.path.c_str(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    const int count = heif_context_get_number_of_top_level_images(context.get());
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    heif_context_get_list_of_top_level_image_IDs(context.get(), ids.data(), count);
    // This handle is fetched to prove that the primary image can be reached; without one the file
    // is refused. The loop takes its own handle for each image, the primary included.
    heif_image_handle* primary = nullptr;
    if (count <= 0 || heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return std::nullopt;
    for (const heif_item_id id : ids) {
        heif_image_handle* handle = nullptr;
        if (heif_context_get_image_handle(context.get(), id, &handle).code != heif_error_Ok)
            continue;
        ImageMeta meta;
        meta.width = heif_image_handle_get_width(handle);
        meta.height = heif_image_handle_get_height(handle);
        const int blocks = heif_image_handle_get_number_of_metadata_blocks(handle, nullptr);
        std::vector<heif_item_id> metadata(size_t(std::max(blocks, 0)));
        heif_image_handle_get_list_of_metadata_block_IDs(handle, nullptr, metadata.data(), blocks);
        for (const heif_item_id block : metadata) {
            QByteArray data(qsizetype(heif_image_handle_get_metadata_size(handle, block)), '\0');
            if (heif_image_handle_get_metadata(handle, block, data.data()).code != heif_error_Ok)
                continue;
            const QByteArray type = heif_image_handle_get_metadata_type(handle, block);
            const QByteArray content = heif_image_handle_get_metadata_content_type(handle, block);
            if (type == "Exif" && data.size() >= 4) {
                // An Exif item begins with a four-byte number, highest byte first, that says how
                // many bytes lie between it and the TIFF header. With 00 00 00 06 followed by
                // "Exif" and two NULs, skip is 6 and the block starts at byte 10. A skip beyond
                // the end of the item leaves the image without Exif.
                const uint32_t skip = uint32_t(uint8_t(data[0])) << 24 | uint32_t(uint8_t(data[1])) << 16
                                      | uint32_t(uint8_t(data[2])) << 8 | uint32_t(uint8_t(data[3]));
                if (skip <= uint32_t(data.size() - 4))
                    takeExif(meta, view(data).subspan(4 + skip));
            } else if (type == "mime" && content == "application/rdf+xml") {
                meta.xmp = data;
            } else if (type == "iptc") {
                meta.iptc = true;
            }
        }
        // Only these two kinds carry an ICC profile as bytes. Colour given as code numbers leaves
        // the field empty, and so does a profile that fails to read, instead of a buffer of zeros.
        const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle);
        if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
            meta.icc.resize(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)));
            if (heif_image_handle_get_raw_color_profile(handle, meta.icc.data()).code != heif_error_Ok)
                meta.icc.clear();
        }
        const bool isPrimary = heif_image_handle_is_primary_image(handle);
        heif_image_handle_release(handle);
        // The library may list the primary image anywhere, but ImageCodecs::decode takes the first
        // one. Of images 20, 21 and 22 with 22 as primary, the order becomes 22, 20, 21.
        if (isPrimary)
            source.images.insert(source.images.begin(), std::move(meta));
        else
            source.images.push_back(std::move(meta));
    }
    heif_image_handle_release(primary);
    if (source.images.empty())
        return std::nullopt;
    const char* brand = heif_get_file_mime_type(bytes.data(), int(std::min<size_t>(bytes.size(), 64)));
    // Anything that is neither plain AVIF nor plain HEIC, including a file for which no type is
    // told, counts as general HEIF.
    source.type = FileType::forId(brand && std::string_view(brand) == "image/avif"       ? "public.avif"
                                  : std::string_view(brand ? brand : "") == "image/heic" ? types::heic
                                                                                         : types::heif);
    return source;
}

// A TIFF has no separate Exif block: its metadata sits in the file's own tags, so the facts of
// each image fill the meta directly and exifBlock stays empty. The first image must have a width,
// or the file is refused.
std::optional<ImageSource> openTIFF(ImageSource source, std::span<const uint8_t> bytes)
{
    const auto all = ExifTags::readAll(bytes);
    if (!all || all->empty() || all->front().width <= 0)
        return std::nullopt;
    for (const ExifFacts& facts : *all) {
        ImageMeta meta;
        meta.width = facts.width;
        meta.height = facts.height;
        meta.orientation = facts.orientation;
        meta.xmp = facts.xmp;
        meta.icc = facts.icc;
        meta.iptc = facts.iptc;
        meta.exif = facts;
        source.images.push_back(std::move(meta));
    }
    source.type = FileType::forId(types::tiff);
    return source;
}

/// A grey scan or a single band of a multispectral camera: one grey sample a pixel in the first image, with
/// no sub-images and no DNG version. LibRaw takes some of these for a sensor's mosaic and would "develop"
/// them into colours that were never there; camera raws keep a thumbnail or the mosaic itself there.
bool plainGreyTIFF(const std::filesystem::path& path)
{
    // These handlers hold for the whole process, so libtiff stays quiet from here on, not just
    // during this call.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return false;
    uint16_t photometric = 0, samples = 1, subCount = 0;
    void* subs = nullptr;
    void* dng = nullptr;
    // A file without this tag is not taken for grey and so still goes to LibRaw first. The sample
    // count, by contrast, may be missing and then reads as its default of 1.
    const bool grey = TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)
                      && (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const bool plain = grey && samples == 1 && !TIFFGetField(tiff, TIFFTAG_SUBIFD, &subCount, &subs)
                       && !TIFFGetField(tiff, TIFFTAG_DNGVERSION, &dng);
    TIFFClose(tiff);
    return plain;
}

// Camera raw files are mostly TIFF underneath, so they are asked for first: a raw file must never
// pass for a TIFF, which would be copied with its sensor data and maker notes.
std::optional<ImageSource> openRaw(ImageSource source)
{
    // On the heap because a LibRaw object is too big to put on the stack lightly.
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(source.path.c_str()) != LIBRAW_SUCCESS)
        return std::nullopt;
    const auto& sizes = raw->imgdata.sizes;
    if (sizes.raw_width == 0 || sizes.raw_height == 0 || raw->imgdata.idata.raw_count == 0)
        return std::nullopt;
    ImageMeta meta;
    // Bit 4 of the flip marks a quarter turn, which swaps the sides. With flip 6 a sensor picture
    // of 6000 by 4000 is reported as 4000 by 6000; with flip 3, a half turn, the sides stay.
    meta.width = (sizes.flip & 4) ? sizes.height : sizes.width;
    meta.height = (sizes.flip & 4) ? sizes.width : sizes.height;
    // The tags of a raw file are not read here, so an entry is put in by hand: an empty list would
    // make the file look as if it held nothing forbidden.
    meta.exif.forbidden.push_back(0x010F);
    source.images.push_back(std::move(meta));
    source.type = FileType::forId(raw->imgdata.idata.dng_version ? "com.adobe.raw-image" : types::rawImage);
    return source;
}

} // namespace

// The first signature that matches decides. An opener that fails ends the search with none, except
// for raw files, where a refusal by LibRaw leads on to the readers below it.
std::optional<ImageSource> ImageSource::open(const std::filesystem::path& path, bool* tooLarge)
{
    // Cleared first, so that each way out that does not set it reports an ordinary failure.
    if (tooLarge)
        *tooLarge = false;
    try {
        // The mapping lives until this function returns and `bytes` only points into it, so
        // nothing in the returned ImageSource may refer to it.
        MappedFile mapped(path);
        const auto bytes = mapped.bytes();
        ImageSource source;
        source.path = path;
        // Some files start like a JPEG but are a type that StillDecoder knows. Those are passed
        // over here and reach it at the end.
        if (starts(bytes, "\xFF\xD8\xFF") && !StillDecoder::typeOf(bytes))
            return openJPEG(std::move(source), bytes);
        if (starts(bytes, "\x89PNG\r\n\x1A\n"))
            return openPNG(std::move(source), bytes);
        if (starts(bytes, "GIF87a") || starts(bytes, "GIF89a"))
            return openGIF(std::move(source), tooLarge);
        if (starts(bytes, "BM"))
            return openBMP(std::move(source), bytes);
        // RIFF is a container shared with sound and video, so the form name at byte 8, behind the
        // length, has to match too.
        if (starts(bytes, "RIFF") && starts(bytes, "WEBP", 8))
            return openWebP(std::move(source), bytes);
        if (starts(bytes, "\xFF\x0A") || starts(bytes, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12)))
            return openJXL(std::move(source), bytes);
        const bool tiff = starts(bytes, std::string_view("II*\0", 4)) || starts(bytes, std::string_view("MM\0*", 4));
        const bool rawLike = tiff || starts(bytes, "IIRO") || starts(bytes, "IIRS")
                             || starts(bytes, std::string_view("IIU\0", 4)) || starts(bytes, "FUJIFILM")
                             || starts(bytes, std::string_view("\0MRM", 4)) || starts(bytes, "crx ", 8);
        // Canon's "crx " files use the same box layout as HEIF but hold sensor data, so they are
        // kept away from libheif and left to LibRaw.
        if (starts(bytes, "ftyp", 4) && !starts(bytes, "crx ", 8)) {
            const heif_filetype_result kind =
                heif_check_filetype(bytes.data(), int(std::min<size_t>(bytes.size(), 64)));
            // A file whose major brand is the general one ("mif1") only may be HEIF; libheif then decides.
            if (kind != heif_filetype_yes_supported && kind != heif_filetype_maybe)
                return std::nullopt;
            // Counted from the file's own boxes, before the library reads them.
            if (CleanHEIF::itemCount(bytes) > mostItems) {
                if (tooLarge)
                    *tooLarge = true;
                return std::nullopt;
            }
            return openHEIF(std::move(source), bytes);
        }
        // Testing `tiff` first spares other files a needless opening by libtiff. openRaw gets a
        // copy of `source`, so after a refusal the original is still whole for the TIFF reader or
        // StillDecoder.
        if (rawLike && !(tiff && plainGreyTIFF(path)))
            if (auto raw = openRaw(source))
                return raw;
        if (tiff)
            return openTIFF(std::move(source), bytes);
        return StillDecoder::open(std::move(source), bytes, tooLarge);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace plivok
