#include "kit/media/helper/ImageFile.h"

#include "kit/media/CleanHEIF.h"
#include "kit/media/CleanJPEG.h"
#include "kit/media/CleanOutput.h"
#include "kit/media/ExifMinimal.h"
#include "kit/media/MappedFile.h"
#include "kit/media/XMPFilter.h"
#include "kit/media/helper/JpegFailure.h"
#include "kit/media/helper/ProcessLimits.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/mux.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace plivok {

namespace {

constexpr std::string_view xmpIdentifier{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view mpfIdentifier{"MPF\0", 4};
constexpr std::string_view gainMapIdentifier{"urn:iso:std:iso:ts:21496:-1\0", 28};

struct CodedCopy {
    QByteArray bytes;
    QByteArray mpf; ///< the payload of the first multi-picture segment of the source, when one was kept
};

// The DCT coefficients are carried over untouched, so the copy decodes to exactly the same pixels. With
// `pictureSegments`, the multi-picture segments and the gain map's own metadata segments come along as
// they are, after the given Exif, profile and XMP packet.
std::optional<CodedCopy> coefficientCopy(std::span<const uint8_t> bytes, const QByteArray& exif, const QByteArray& icc,
                                         const QByteArray& xmp, bool pictureSegments)
{
    jpeg_decompress_struct in{};
    jpeg_compress_struct to{};
    JpegFailure failure{};
    in.err = failure.quiet();
    to.err = in.err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&to);
        jpeg_destroy_decompress(&in);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_decompress(&in);
    jpeg_create_compress(&to);
    jpeg_mem_src(&in, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (pictureSegments)
        jpeg_save_markers(&in, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    jpeg_copy_critical_parameters(&in, &to);
    to.optimize_coding = TRUE;
    jpeg_mem_dest(&to, &buffer, &size);
    jpeg_write_coefficients(&to, coefficients);
    const auto write = [&](int marker, const QByteArray& payload) {
        jpeg_write_marker(&to, marker, reinterpret_cast<const JOCTET*>(payload.constData()), unsigned(payload.size()));
    };
    if (!exif.isEmpty())
        write(JPEG_APP0 + 1, QByteArray("Exif\0\0", 6) + exif);
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&to, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    if (!xmp.isEmpty() && xmp.size() + xmpIdentifier.size() <= 65533)
        write(JPEG_APP0 + 1, QByteArray(xmpIdentifier.data(), xmpIdentifier.size()) + xmp);
    CodedCopy copy;
    for (auto* marker = in.marker_list; marker; marker = marker->next) {
        const QByteArray payload(reinterpret_cast<const char*>(marker->data), qsizetype(marker->data_length));
        const bool mpf = payload.startsWith(QByteArrayView(mpfIdentifier.data(), mpfIdentifier.size()));
        if (mpf || payload.startsWith(QByteArrayView(gainMapIdentifier.data(), gainMapIdentifier.size())))
            write(marker->marker, payload);
        if (mpf && copy.mpf.isEmpty())
            copy.mpf = payload;
    }
    jpeg_finish_compress(&to);
    jpeg_finish_decompress(&in);
    jpeg_destroy_compress(&to);
    jpeg_destroy_decompress(&in);
    copy.bytes = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return copy;
}

bool copyJPEG(std::span<const uint8_t> bytes, const QByteArray& exif, const QByteArray& icc,
              const std::filesystem::path& out)
{
    const auto copy = coefficientCopy(bytes, exif, icc, {}, false);
    if (copy)
        writeFileSynced(out, copy->bytes);
    return copy.has_value();
}

/// What of an image's XMP packet may stay: only what describes the picture, its gain map among it.
QByteArray keptXMP(const QByteArray& packet)
{
    if (packet.isEmpty())
        return {};
    auto outcome = XMPFilter::filter(view(packet));
    switch (outcome.kind) {
    case XMPFilter::Outcome::Kind::unchanged:
        return packet;
    case XMPFilter::Outcome::Kind::rewritten:
        return std::move(outcome.bytes);
    case XMPFilter::Outcome::Kind::removed:
        break;
    }
    return {};
}

/// The packet's container directory with each later image's length, as it was in the source, changed to
/// its length in the copy; the images follow one another in the order of the directory.
QByteArray withItemLengths(QByteArray packet, const std::vector<std::pair<std::int64_t, std::int64_t>>& lengths)
{
    if (!packet.contains("http://ns.google.com/photos/1.0/container/item/"))
        return packet;
    qsizetype from = 0;
    for (const auto& [was, now] : lengths) {
        qsizetype at = -1;
        qsizetype digits = 0;
        for (const char quote : {'"', '\''}) {
            const QByteArray attribute = ":Length=" + QByteArray(1, quote) + QByteArray::number(was) + quote;
            const auto found = packet.indexOf(attribute, from);
            if (found >= 0 && (at < 0 || found < at)) {
                at = found + 9;
                digits = attribute.size() - 10;
            }
        }
        if (at < 0)
            continue;
        const QByteArray value = QByteArray::number(now);
        packet.replace(at, digits, value);
        from = at + value.size();
    }
    return packet;
}

/// Rewrites a multi-picture index (a segment's payload, after its identifier) so that its entries give
/// `places`: each image's offset from the index's header and its size. False when it cannot be read or
/// lists another number of images.
bool placeImages(QByteArray& index, const std::vector<CleanJPEG::MPFEntry>& places)
{
    const auto bytes = view(index);
    const bool bigEndian = Bytes::hasBytes(bytes, std::string_view{"MM\0*", 4}, 0);
    if (!bigEndian && !Bytes::hasBytes(bytes, std::string_view{"II*\0", 4}, 0))
        return false;
    const auto entries = ExifMinimal::readIFD(bytes, Bytes::readU32(bytes, 4, bigEndian), 0, bigEndian);
    const auto list = std::ranges::find(entries, std::uint16_t(0xB002), &ExifMinimal::Entry::tag);
    if (list == entries.end() || list->value.size() / 16 != qsizetype(places.size()))
        return false;
    // The entry's value is a view into the index itself, so where it lies is known.
    const auto at = list->value.constData() - index.constData();
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i].offset > 0xFFFFFFFF || places[i].size > 0xFFFFFFFF)
            return false;
        QByteArray size, offset;
        Bytes::appendU32(std::uint32_t(places[i].size), size, bigEndian);
        Bytes::appendU32(std::uint32_t(places[i].offset), offset, bigEndian);
        index.replace(at + qsizetype(16 * i) + 4, 4, size);
        index.replace(at + qsizetype(16 * i) + 8, 4, offset);
    }
    return true;
}

/// The payload of the first multi-picture segment before the image's scan, or nothing.
QByteArray firstMPF(std::span<const uint8_t> bytes)
{
    jpeg_decompress_struct in{};
    JpegFailure failure{};
    in.err = failure.quiet();
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&in);
        return {};
    }
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&in, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&in, TRUE);
    jpeg_saved_marker_ptr marker = in.marker_list;
    while (marker && !(marker->data_length >= 4 && std::memcmp(marker->data, mpfIdentifier.data(), 4) == 0))
        marker = marker->next;
    QByteArray payload;
    if (marker)
        payload = QByteArray(reinterpret_cast<const char*>(marker->data), qsizetype(marker->data_length));
    jpeg_destroy_decompress(&in);
    return payload;
}

/// A multi-picture JPEG (a photo and its gain map, say) copied image by image without recompressing any,
/// each under the segments the cleaner keeps in place, and joined again behind a multi-picture index that
/// points at the copies. The primary image alone carries `exif`. Every image the index lists must be whole
/// and copied, or there is no copy.
bool copyJPEGImages(const ImageSource& source, std::span<const uint8_t> bytes, const QByteArray& exif,
                    const std::filesystem::path& out)
{
    // The header of the index, which its offsets count from, found from the primary image's own segment.
    const QByteArray mpf = firstMPF(bytes);
    const auto found = std::search(bytes.begin(), bytes.end(), mpf.begin(), mpf.end(),
                                   [](uint8_t a, char b) { return a == uint8_t(b); });
    if (mpf.isEmpty() || found == bytes.end())
        return false;
    const auto indexAt = std::int64_t(found - bytes.begin()) + 4;
    const auto entries = CleanJPEG::mpfEntries(bytes, indexAt);
    if (entries.size() != source.images.size())
        return false;

    std::vector<QByteArray> later;
    std::vector<std::pair<std::int64_t, std::int64_t>> lengths;
    for (size_t i = 1; i < entries.size(); ++i) {
        const std::int64_t start = indexAt + entries[i].offset;
        if (entries[i].size <= 0 || start <= indexAt || start > std::int64_t(bytes.size()) - entries[i].size)
            return false;
        const auto image = bytes.subspan(size_t(start), size_t(entries[i].size));
        if (!ImageCodecs::jpegCodedWhole(image))
            return false;
        auto copy = coefficientCopy(image, {}, source.images[i].icc, keptXMP(source.images[i].xmp), true);
        if (!copy)
            return false;
        lengths.emplace_back(entries[i].size, copy->bytes.size());
        later.push_back(std::move(copy->bytes));
    }
    const auto primary = coefficientCopy(bytes, exif, source.images.front().icc,
                                         withItemLengths(keptXMP(source.images.front().xmp), lengths), true);
    if (!primary || primary->mpf.isEmpty())
        return false;
    // The copied index has the length it had, so the primary image keeps its size while it is rewritten.
    const auto copiedAt = primary->bytes.indexOf(primary->mpf);
    if (copiedAt < 0)
        return false;
    const std::int64_t copiedIndex = copiedAt + 4;
    std::vector<CleanJPEG::MPFEntry> places{{0, primary->bytes.size()}};
    std::int64_t end = primary->bytes.size();
    for (const QByteArray& image : later) {
        places.push_back({end - copiedIndex, image.size()});
        end += image.size();
    }
    QByteArray index = primary->mpf.mid(4);
    if (!placeImages(index, places))
        return false;
    QByteArray joined = primary->bytes;
    joined.replace(copiedIndex, index.size(), index);
    for (const QByteArray& image : later)
        joined += image;
    writeFileSynced(out, joined);
    return true;
}

/// Hands libjpeg the whole file at once and notes where it asks for more: past the end, it gets an end
/// marker, as its own memory source gives one.
struct WatchedSource {
    jpeg_source_mgr manager{};
    bool ranOut = false;
    JDIMENSION ranOutAt = 0; ///< the row of blocks being read when it did

    WatchedSource(std::span<const uint8_t> bytes)
    {
        manager.next_input_byte = bytes.data();
        manager.bytes_in_buffer = bytes.size();
        manager.init_source = [](j_decompress_ptr) {};
        manager.term_source = [](j_decompress_ptr) {};
        manager.resync_to_restart = jpeg_resync_to_restart;
        manager.fill_input_buffer = [](j_decompress_ptr in) -> boolean {
            static const JOCTET end[] = {0xFF, JPEG_EOI};
            auto* self = reinterpret_cast<WatchedSource*>(in->src);
            if (!std::exchange(self->ranOut, true))
                self->ranOutAt = in->input_iMCU_row;
            in->src->next_input_byte = end;
            in->src->bytes_in_buffer = sizeof end;
            return TRUE;
        };
        manager.skip_input_data = [](j_decompress_ptr in, long count) {
            while (count > long(in->src->bytes_in_buffer)) {
                count -= long(in->src->bytes_in_buffer);
                in->src->fill_input_buffer(in);
            }
            in->src->next_input_byte += count;
            in->src->bytes_in_buffer -= size_t(count);
        };
    }
};

/// Whether any block of the picture's last group of blocks holds a coefficient. Once the coded data ends,
/// the decoder leaves every later block empty.
bool lastBlocksHoldData(jpeg_decompress_struct& in, jvirt_barray_ptr* coefficients)
{
    for (int c = 0; c < in.num_components; ++c) {
        const jpeg_component_info& component = in.comp_info[c];
        const auto rows = JDIMENSION((component.height_in_blocks + component.v_samp_factor - 1)
                                     / component.v_samp_factor * component.v_samp_factor);
        const auto columns = JDIMENSION((component.width_in_blocks + component.h_samp_factor - 1)
                                        / component.h_samp_factor * component.h_samp_factor);
        JBLOCKARRAY row =
            in.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&in), coefficients[c], rows - 1, 1, FALSE);
        const JCOEF* block = row[0][columns - 1];
        if (std::any_of(block, block + DCTSIZE2, [](JCOEF k) { return k != 0; }))
            return true;
    }
    return false;
}

} // namespace

bool ImageCodecs::jpegCodedWhole(std::span<const uint8_t> bytes)
{
    jpeg_decompress_struct in{};
    JpegFailure failure{};
    in.err = failure.quiet();
    WatchedSource source(bytes);
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&in);
        return false;
    }
    jpeg_create_decompress(&in);
    in.src = &source.manager;
    jpeg_read_header(&in, TRUE);
    if (!fitsInMemory(in.image_width, in.image_height)) {
        jpeg_destroy_decompress(&in);
        return false;
    }
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    // A picture coded in several scans is filled in scan after scan, so where the data ended says nothing
    // of what is missing: such a file must end whole.
    const bool whole = !source.ranOut
                       || (!in.progressive_mode && in.comps_in_scan == in.num_components
                           && source.ranOutAt + 1 >= in.total_iMCU_rows && lastBlocksHoldData(in, coefficients));
    jpeg_destroy_decompress(&in);
    return whole;
}

namespace {

struct PngRead {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// The samples are read and written as stored (palette, depth and alpha alike), so they stay identical.
// An animation's frames and the picture's colour, light and size chunks are carried as they were, each
// where it stood.
bool copyPNG(std::span<const uint8_t> bytes, const QByteArray& exif, const std::filesystem::path& out)
{
    // Chunks this libpng does not know, five bytes each with their terminators.
    static constexpr png_byte carried[] = "acTL\0fcTL\0fdAT\0cICP\0mDCV\0mDCv\0cLLI\0cLLi";
    constexpr int carriedCount = int(sizeof carried / 5);
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop readInfo = reader ? png_create_info_struct(reader) : nullptr;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop writeInfo = writer ? png_create_info_struct(writer) : nullptr;
    QByteArray data;
    PngRead source{bytes};
    const auto cleanup = [&] {
        png_destroy_read_struct(&reader, &readInfo, nullptr);
        png_destroy_write_struct(&writer, &writeInfo);
    };
    if (!readInfo || !writeInfo) {
        cleanup();
        return false;
    }
    if (setjmp(png_jmpbuf(reader)) || setjmp(png_jmpbuf(writer))) {
        cleanup();
        return false;
    }
    png_set_read_fn(reader, &source, [](png_structp p, png_bytep into, png_size_t length) {
        auto* from = static_cast<PngRead*>(png_get_io_ptr(p));
        if (length > from->bytes.size() - from->at)
            png_error(p, "short");
        std::memcpy(into, from->bytes.data() + from->at, length);
        from->at += length;
    });
    png_set_write_fn(
        writer, &data,
        [](png_structp p, png_bytep from, png_size_t length) {
            static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(from), qsizetype(length));
        },
        nullptr);
    png_set_keep_unknown_chunks(reader, PNG_HANDLE_CHUNK_ALWAYS, carried, carriedCount);
    png_set_keep_unknown_chunks(writer, PNG_HANDLE_CHUNK_ALWAYS, carried, carriedCount);
    png_read_png(reader, readInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    png_unknown_chunkp unknown = nullptr;
    const int unknowns = png_get_unknown_chunks(reader, readInfo, &unknown);
    const bool animated = std::any_of(unknown, unknown + std::max(unknowns, 0), [](const png_unknown_chunk& chunk) {
        return std::memcmp(chunk.name, "fdAT", 4) == 0;
    });
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(reader, readInfo, &width, &height, &depth, &colour, &interlace, &compression, &filter);
    // Every frame of an animation is laid out as the picture says; the frames' own data stay as they are.
    png_set_IHDR(writer, writeInfo, width, height, depth, colour, animated ? interlace : PNG_INTERLACE_NONE,
                 compression, filter);
    // The animation's control and the first frame's stand last before the picture, as readers expect them;
    // the rest where it was, before or after the picture.
    std::vector<png_unknown_chunk> chunks(unknown, unknown + std::max(unknowns, 0));
    for (png_unknown_chunk& chunk : chunks)
        if (!(chunk.location & PNG_AFTER_IDAT)
            && (std::memcmp(chunk.name, "acTL", 4) == 0 || std::memcmp(chunk.name, "fcTL", 4) == 0))
            chunk.location = PNG_HAVE_PLTE;
    if (!chunks.empty())
        png_set_unknown_chunks(writer, writeInfo, chunks.data(), int(chunks.size()));
    png_uint_32 xPixels = 0, yPixels = 0;
    int unit = 0;
    if (png_get_pHYs(reader, readInfo, &xPixels, &yPixels, &unit))
        png_set_pHYs(writer, writeInfo, xPixels, yPixels, unit);
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(reader, readInfo, &palette, &entries))
        png_set_PLTE(writer, writeInfo, palette, entries);
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_color_16p transparent = nullptr;
    if (png_get_tRNS(reader, readInfo, &alpha, &alphas, &transparent))
        png_set_tRNS(writer, writeInfo, alpha, alphas, transparent);
    png_charp name = nullptr;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    int method = 0;
    if (png_get_iCCP(reader, readInfo, &name, &method, &profile, &profileLength))
        png_set_iCCP(writer, writeInfo, name, method, profile, profileLength);
    int intent = 0;
    if (png_get_sRGB(reader, readInfo, &intent))
        png_set_sRGB(writer, writeInfo, intent);
    double gamma = 0;
    if (png_get_gAMA(reader, readInfo, &gamma))
        png_set_gAMA(writer, writeInfo, gamma);
    double wx, wy, rx, ry, gx, gy, bx, by;
    if (png_get_cHRM(reader, readInfo, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by))
        png_set_cHRM(writer, writeInfo, wx, wy, rx, ry, gx, gy, bx, by);
    png_color_8p significant = nullptr;
    if (png_get_sBIT(reader, readInfo, &significant))
        png_set_sBIT(writer, writeInfo, significant);
    if (!exif.isEmpty())
        png_set_eXIf_1(writer, writeInfo, png_uint_32(exif.size()),
                       reinterpret_cast<png_bytep>(const_cast<char*>(exif.constData())));
    png_set_rows(writer, writeInfo, png_get_rows(reader, readInfo));
    png_write_png(writer, writeInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    cleanup();
    writeFileSynced(out, data);
    return true;
}

/// Calls `take` with the type, the start and the end of each chunk in [from, to), padding included. False when
/// a chunk runs past `to`.
template <typename Take>
bool webPChunks(std::span<const uint8_t> bytes, size_t from, size_t to, Take take)
{
    while (from + 8 <= to) {
        const size_t size = size_t(bytes[from + 4]) | size_t(bytes[from + 5]) << 8 | size_t(bytes[from + 6]) << 16
                            | size_t(bytes[from + 7]) << 24;
        if (size > to - from - 8)
            return false;
        const size_t next = std::min(to, from + 8 + size + (size & 1));
        take(std::string_view(reinterpret_cast<const char*>(bytes.data() + from), 4), from, next);
        from = next;
    }
    return true;
}

/// The chunks that draw the picture and give its colour, in their order: the canvas, the still image and
/// its alpha, the animation with each frame's image and alpha, and the colour profile. Every other chunk
/// (tags, and kinds not known here, inside frames too) is left out. None when the chunks do not add up.
std::optional<QByteArray> webPPicture(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WEBP", 4) != 0)
        return std::nullopt;
    const auto piece = [&](size_t from, size_t to) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data() + from), qsizetype(to - from));
    };
    const auto le32 = [](size_t value) {
        const char four[] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
        return QByteArray(four, 4);
    };
    static constexpr std::string_view drawn[] = {"VP8X", "VP8 ", "VP8L", "ALPH", "ANIM", "ICCP"};
    static constexpr std::string_view inFrame[] = {"ALPH", "VP8 ", "VP8L"};
    const auto listed = [](const auto& list, std::string_view type) {
        return std::ranges::find(list, type) != std::end(list);
    };
    const size_t riff = size_t(bytes[4]) | size_t(bytes[5]) << 8 | size_t(bytes[6]) << 16 | size_t(bytes[7]) << 24;
    const size_t end = std::min(bytes.size(), riff + 8);
    QByteArray kept;
    bool framesWhole = true;
    const bool whole = webPChunks(bytes, 12, end, [&](std::string_view type, size_t from, size_t to) {
        if (listed(drawn, type)) {
            QByteArray chunk = piece(from, to);
            if (type == "VP8X" && chunk.size() > 8)
                chunk[8] = char(chunk[8] & ~0x0C); // no Exif, no XMP
            kept += chunk;
            if (kept.size() & 1)
                kept += '\0'; // the padding of an odd chunk that ends the file
        } else if (type == "ANMF") {
            // Where and how long the frame is shown, then its own chunks.
            const size_t chunks = std::min(to, from + 8 + 16);
            QByteArray frame = piece(from + 8, chunks);
            framesWhole = webPChunks(bytes, chunks, to,
                                     [&](std::string_view inner, size_t lower, size_t upper) {
                                         if (listed(inFrame, inner))
                                             frame += piece(lower, upper);
                                     })
                          && framesWhole;
            kept += "ANMF" + le32(size_t(frame.size())) + frame;
        }
    });
    if (!whole || !framesWhole)
        return std::nullopt;
    return "RIFF" + le32(4 + size_t(kept.size())) + "WEBP" + kept;
}

bool copyWebP(std::span<const uint8_t> bytes, const QByteArray& exif, const std::filesystem::path& out)
{
    const auto picture = webPPicture(bytes);
    if (!picture)
        return false;
    const WebPData input{reinterpret_cast<const uint8_t*>(picture->constData()), size_t(picture->size())};
    // Putting the file together sets the canvas's flags anew from what it holds.
    WebPMux* mux = WebPMuxCreate(&input, 1);
    if (!mux)
        return false;
    bool ok = true;
    if (!exif.isEmpty()) {
        const WebPData block{reinterpret_cast<const uint8_t*>(exif.constData()), size_t(exif.size())};
        ok = WebPMuxSetChunk(mux, "EXIF", &block, 1) == WEBP_MUX_OK;
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    ok = ok && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    WebPMuxDelete(mux);
    if (ok)
        writeFileSynced(out, QByteArray(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size)));
    WebPDataClear(&assembled);
    return ok;
}

// Image structure only, strip by strip or tile by tile as stored, so nothing is decoded.
/// Writes the capture dates as an Exif directory of their own; its offset, or 0 when there are none.
uint64_t writeDates(TIFF* to, const std::vector<std::pair<uint16_t, QByteArray>>& dates)
{
    if (dates.empty())
        return 0;
    if (TIFFCreateEXIFDirectory(to) != 0)
        return 0;
    for (const auto& [tag, value] : dates) {
        const QByteArray text = value.left(value.indexOf('\0') < 0 ? value.size() : value.indexOf('\0'));
        TIFFSetField(to, tag, text.constData());
    }
    uint64_t offset = 0;
    if (!TIFFWriteCustomDirectory(to, &offset))
        offset = 0;
    TIFFFreeDirectory(to); // the dates' fields, before the image's own directory starts
    TIFFCreateDirectory(to);
    return offset;
}

bool copyTIFF(const std::filesystem::path& in, const std::vector<std::pair<uint16_t, QByteArray>>& dates,
              const std::filesystem::path& out)
{
    std::error_code unsized;
    // What the pieces of every page may hold between them: the pieces of a written file lie apart in it.
    std::uintmax_t left = std::filesystem::file_size(in, unsized);
    if (unsized)
        return false;
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* from = TIFFOpen(in.c_str(), "r");
    if (!from)
        return false;
    TIFF* to = TIFFOpen(out.c_str(), TIFFIsBigEndian(from) ? "wb" : "wl");
    if (!to) {
        TIFFClose(from);
        return false;
    }
    bool ok = true;
    bool first = true;
    do {
        if (std::exchange(first, false))
            if (const uint64_t dateDirectory = writeDates(to, dates))
                TIFFSetField(to, TIFFTAG_EXIFIFD, dateDirectory);
        const auto copy16 = [&](uint32_t tag) {
            uint16_t value;
            if (TIFFGetField(from, tag, &value))
                TIFFSetField(to, tag, value);
        };
        const auto copy32 = [&](uint32_t tag) {
            uint32_t value;
            if (TIFFGetField(from, tag, &value))
                TIFFSetField(to, tag, value);
        };
        const auto copyFloat = [&](uint32_t tag) {
            float value;
            if (TIFFGetField(from, tag, &value))
                TIFFSetField(to, tag, double(value));
        };
        for (uint32_t tag :
             {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP, TIFFTAG_TILEWIDTH, TIFFTAG_TILELENGTH})
            copy32(tag);
        for (uint32_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_COMPRESSION, TIFFTAG_PHOTOMETRIC, TIFFTAG_SAMPLESPERPIXEL,
                             TIFFTAG_PLANARCONFIG, TIFFTAG_FILLORDER, TIFFTAG_PREDICTOR, TIFFTAG_SAMPLEFORMAT,
                             TIFFTAG_RESOLUTIONUNIT, TIFFTAG_ORIENTATION, TIFFTAG_YCBCRPOSITIONING})
            copy16(tag);
        copyFloat(TIFFTAG_XRESOLUTION);
        copyFloat(TIFFTAG_YRESOLUTION);
        uint16_t count16 = 0, h = 0, v = 0;
        uint16_t* extra = nullptr;
        if (TIFFGetField(from, TIFFTAG_EXTRASAMPLES, &count16, &extra))
            TIFFSetField(to, TIFFTAG_EXTRASAMPLES, count16, extra);
        uint16_t *red, *green, *blue;
        if (TIFFGetField(from, TIFFTAG_COLORMAP, &red, &green, &blue))
            TIFFSetField(to, TIFFTAG_COLORMAP, red, green, blue);
        if (TIFFGetField(from, TIFFTAG_YCBCRSUBSAMPLING, &h, &v))
            TIFFSetField(to, TIFFTAG_YCBCRSUBSAMPLING, h, v);
        float* reference = nullptr;
        if (TIFFGetField(from, TIFFTAG_REFERENCEBLACKWHITE, &reference))
            TIFFSetField(to, TIFFTAG_REFERENCEBLACKWHITE, reference);
        uint32_t count32 = 0;
        void* blob = nullptr;
        if (TIFFGetField(from, TIFFTAG_JPEGTABLES, &count32, &blob))
            TIFFSetField(to, TIFFTAG_JPEGTABLES, count32, blob);
        if (TIFFGetField(from, TIFFTAG_ICCPROFILE, &count32, &blob))
            TIFFSetField(to, TIFFTAG_ICCPROFILE, count32, blob);

        const bool tiled = TIFFIsTiled(from);
        const uint32_t pieces = tiled ? TIFFNumberOfTiles(from) : TIFFNumberOfStrips(from);
        const tmsize_t limit = tiled ? TIFFTileSize(from) * 2 + 65536 : TIFFStripSize(from) * 2 + 65536;
        std::vector<uint8_t> buffer;
        uint64_t* lengths = nullptr;
        TIFFGetField(from, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &lengths);
        for (uint32_t i = 0; ok && lengths && i < pieces; ++i) {
            // A few bytes can claim a piece of gigabytes, or the whole file for each of thousands of pieces:
            // neither is held nor written.
            if (lengths[i] > left || tmsize_t(lengths[i]) > limit * 16) {
                ok = false;
                break;
            }
            left -= lengths[i];
            buffer.resize(size_t(std::max<uint64_t>(lengths[i], 1)));
            const tmsize_t read = tiled ? TIFFReadRawTile(from, i, buffer.data(), tmsize_t(lengths[i]))
                                        : TIFFReadRawStrip(from, i, buffer.data(), tmsize_t(lengths[i]));
            if (read < 0) {
                ok = false;
                break;
            }
            const tmsize_t written =
                tiled ? TIFFWriteRawTile(to, i, buffer.data(), read) : TIFFWriteRawStrip(to, i, buffer.data(), read);
            ok = written == read;
        }
        ok = ok && lengths && TIFFWriteDirectory(to);
    } while (ok && TIFFReadDirectory(from));
    TIFFClose(to);
    TIFFClose(from);
    return ok && syncFile(out);
}

/// Item types whose bytes are the picture's own: coded images, the grids and overlays made of them, and
/// tone maps.
bool pictureItem(QStringView type)
{
    static constexpr QStringView coded[] = {u"hvc1", u"av01", u"jpeg", u"avc1", u"j2k1", u"unci",
                                            u"grid", u"iovl", u"iden", u"tmap", u"vvc1", u"mski"};
    return std::ranges::find(coded, type) != std::end(coded);
}

/// Item types that hold what is said about the picture, never the picture: Exif, XMP and other typed
/// texts, and addresses.
bool metadataItem(QStringView type)
{
    return type == u"Exif" || type == u"mime" || type == u"uri ";
}

/// A HEIF or AVIF photo kept at box level, for a file whose metadata the byte-level cleaner cannot place:
/// every coded item and its properties stay where they are, every byte of the media data that no picture
/// item claims is zeroed, and so is every byte of every metadata item, wherever it lies. An Exif item then
/// holds the kept Exif, an XMP item an empty packet. An item of a type not known here is refused rather
/// than guessed at. The copy must decode to the very pixels of the source.
bool copyHEIF(const ImageSource& source, std::span<const uint8_t> bytes, const QByteArray& exif,
              const std::filesystem::path& out)
{
    using namespace CleanHEIF;
    const auto size = std::int64_t(bytes.size());
    const auto top = boxes(bytes, 0, size);
    const Box* meta = first(top, u"meta");
    if (top.empty() || top[0].type != u"ftyp" || !meta || first(top, u"moov"))
        return false;
    const auto children = boxes(bytes, meta->payload() + 4, meta->end);
    const Box* iinf = first(children, u"iinf");
    const Box* iloc = first(children, u"iloc");
    const Box* idat = first(children, u"idat");
    if (!iinf || !iloc)
        return false;
    const auto placements = entries(bytes, *iloc, idat);
    const auto located = locations(bytes, *iloc, idat);
    std::vector<Extent> coded;
    std::set<std::int64_t> pictures;
    enum class Kind { exif, xmp, other };
    std::map<std::int64_t, Kind> metadata;
    for (const Item& item : items(bytes, *iinf, true)) {
        const auto found = located.find(item.id);
        if (pictureItem(item.type)) {
            // A coded item whose bytes cannot be placed could be zeroed below.
            if (found == located.end() && item.type != u"iden")
                return false;
            if (found != located.end() && pictures.insert(item.id).second)
                coded.insert(coded.end(), found->second.begin(), found->second.end());
        } else if (metadataItem(item.type)) {
            const auto kind = item.type == u"Exif" ? Kind::exif
                              : item.type == u"mime" && item.contentType.toLower().startsWith(u"application/rdf+xml")
                                  ? Kind::xmp
                                  : Kind::other;
            metadata.emplace(item.id, kind);
        } else {
            return false;
        }
    }
    const auto picture = joined(std::move(coded));
    const auto claimed = [&](const Extent& extent) { return overlaps(picture, extent.first, extent.second); };
    // Every entry of a metadata item is a place a reader may take it from, so each is written over whole.
    // Their bytes never add up to more than the file's in a file that was written, not made up.
    std::vector<const Entry*> said;
    std::set<std::int64_t> placed;
    std::int64_t budget = size;
    for (const Entry& entry : placements) {
        if (!metadata.contains(entry.id))
            continue;
        if (!entry.placed)
            return false; // bytes that cannot be placed cannot be shown gone
        for (const auto& [lower, upper] : entry.extents) {
            budget -= upper - lower;
            if (budget < 0 || claimed({lower, upper}))
                return false; // a picture's bytes are never written over
        }
        said.push_back(&entry);
        placed.insert(entry.id);
    }
    if (placed.size() != metadata.size())
        return false;
    std::vector<CleanOutput::Patch> patches;
    // Zeroes what of a stretch no picture item claims.
    const auto zeroOutside = [&](std::int64_t from, std::int64_t to) {
        auto p = std::ranges::upper_bound(picture, from, std::less<>(), [](const Extent& e) { return e.second; });
        for (; p != picture.end() && p->first < to; ++p) {
            if (p->first > from)
                patches.push_back(CleanOutput::Patch::zeroed(from, p->first - from));
            from = std::max(from, p->second);
        }
        if (from < to)
            patches.push_back(CleanOutput::Patch::zeroed(from, to - from));
    };
    for (const Box& box : top) {
        if (box.type == u"mdat" || box.type == u"free" || box.type == u"skip" || box.type == u"wide") {
            zeroOutside(box.payload(), box.end);
        } else if (!keptTopLevel(box.type)) {
            if (claimed({box.start, box.end}))
                return false;
            std::ranges::move(freePatches(box.start, box.header, box.end), std::back_inserter(patches));
        }
    }
    if (idat)
        zeroOutside(idat->payload(), idat->end);
    // What a reader finds of an Exif item: a zero offset to its TIFF part, then only the kept tags.
    // Without them, a TIFF header and a directory of no entries: zeros would read as an Exif not understood.
    static const QByteArray none("MM\0\x2A\0\0\0\x08\0\0\0\0\0\0", 14);
    for (const Entry* entry : said) {
        std::int64_t length = 0;
        for (const auto& [lower, upper] : entry->extents)
            length += upper - lower;
        const Kind kind = metadata.at(entry->id);
        QByteArray replacement;
        if (kind == Kind::exif) {
            replacement = QByteArray(4, '\0') + exif;
            if (exif.isEmpty() || replacement.size() > length)
                replacement = QByteArray(4, '\0') + none;
            if (replacement.size() > length)
                return false;
        } else if (kind == Kind::xmp) {
            replacement = XMPFilter::emptyPacket(length);
        }
        replacement.append(QByteArray(qsizetype(length) - replacement.size(), '\0'));
        qsizetype at = 0;
        for (const auto& [lower, upper] : entry->extents) {
            patches.push_back(CleanOutput::Patch::with(lower, replacement.mid(at, qsizetype(upper - lower))));
            at += qsizetype(upper - lower);
        }
    }
    CleanOutput(CleanOutput::Patched{std::move(patches), std::nullopt}).write(source.path, out);
    const auto copy = ImageSource::open(out);
    if (!copy)
        return false;
    const auto before = ImageCodecs::decode(source);
    const auto after = ImageCodecs::decode(*copy);
    return before && after && before->width == after->width && before->height == after->height
           && before->rgba == after->rgba;
}

} // namespace

bool ImageCodecs::rewriteGIF(const std::filesystem::path& in, const std::filesystem::path& out)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(in.c_str(), &error);
    if (!gif)
        return false;
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount <= 0) {
        DGifCloseFile(gif, &error);
        return false;
    }
    std::optional<int> loops;
    const SavedImage& first = gif->SavedImages[0];
    for (int b = 0; b + 1 < first.ExtensionBlockCount; ++b) {
        const ExtensionBlock& block = first.ExtensionBlocks[b];
        const ExtensionBlock& next = first.ExtensionBlocks[b + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
            && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount >= 3 && next.Bytes[0] == 1)
            loops = next.Bytes[1] | next.Bytes[2] << 8;
    }
    GifFileType* to = EGifOpenFileName(out.c_str(), true, &error);
    bool ok = to != nullptr;
    if (ok) {
        EGifSetGifVersion(to, true);
        ok = EGifPutScreenDesc(to, gif->SWidth, gif->SHeight, gif->SColorResolution, gif->SBackGroundColor,
                               gif->SColorMap)
             == GIF_OK;
    }
    if (ok && loops) {
        const unsigned char loop[3] = {1, uint8_t(*loops & 0xFF), uint8_t(*loops >> 8)};
        ok = EGifPutExtensionLeader(to, APPLICATION_EXT_FUNC_CODE) == GIF_OK
             && EGifPutExtensionBlock(to, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(to, 3, loop) == GIF_OK
             && EGifPutExtensionTrailer(to) == GIF_OK;
    }
    for (int i = 0; ok && i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            GifByteType block[4];
            const size_t length = EGifGCBToExtension(&control, block);
            ok = EGifPutExtension(to, GRAPHICS_EXT_FUNC_CODE, int(length), block) == GIF_OK;
        }
        const GifImageDesc& d = frame.ImageDesc;
        // The library drops the colours of the frame before without freeing them when this one has none.
        if (!d.ColorMap && to->Image.ColorMap) {
            GifFreeMapObject(to->Image.ColorMap);
            to->Image.ColorMap = nullptr;
        }
        ok = ok && EGifPutImageDesc(to, d.Left, d.Top, d.Width, d.Height, false, d.ColorMap) == GIF_OK;
        // Reading put interlaced rows in display order, so they are written plainly.
        for (int y = 0; ok && y < d.Height; ++y)
            ok = EGifPutLine(to, frame.RasterBits + size_t(y) * d.Width, d.Width) == GIF_OK;
    }
    if (to && EGifCloseFile(to, &error) != GIF_OK)
        ok = false;
    DGifCloseFile(gif, &error);
    return ok && syncFile(out);
}

bool ImageCodecs::copyWithoutMetadata(const ImageSource& source, const QByteArray& exif,
                                      const std::filesystem::path& out)
{
    try {
        if (!source.type || source.images.empty())
            return false;
        // The TIFF copy moves strips and tiles as stored; every other copy holds the picture whole.
        const bool tiff = source.type->conformsTo(types::tiff) && !source.type->conformsTo(types::rawImage);
        if (!tiff && !fitsInMemory(source))
            return false;
        MappedFile mapped(source.path);
        const QByteArray& icc = source.images.front().icc;
        if (source.type->conformsTo(types::jpeg))
            return source.images.size() == 1 ? copyJPEG(mapped.bytes(), exif, icc, out)
                                             : copyJPEGImages(source, mapped.bytes(), exif, out);
        if (source.type->conformsTo(types::png))
            return copyPNG(mapped.bytes(), exif, out);
        if (source.type->conformsTo(types::webp))
            return copyWebP(mapped.bytes(), exif, out);
        if (source.type->conformsTo(types::gif))
            return rewriteGIF(source.path, out);
        if (source.type->conformsTo(types::heif) || source.type->id == "public.avif")
            return copyHEIF(source, mapped.bytes(), exif, out);
        if (tiff)
            return copyTIFF(source.path, source.images.front().exif.dates, out);
    } catch (const std::bad_alloc&) {
        ProcessLimits::noteOutOfMemory();
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace plivok
