/*
 * Copies a picture file without its metadata while keeping the picture itself unchanged.
 * ImageCodecs::copyWithoutMetadata chooses the routine by type and turns exceptions into false.
 * WebP chunks and TIFF strips or tiles are moved still compressed, while PNG samples and GIF
 * colour indices are unpacked and packed again. The PNG and WebP copies are built in memory and
 * end in writeFileSynced; the GIF and TIFF libraries write to `out` themselves, so those copies
 * end in syncFile.
 */
#include "kit/media/helper/ImageFormats.h"

#include "kit/media/MappedFile.h"
#include "kit/media/helper/ProcessLimits.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/mux.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <utility>

namespace plivok {

namespace {

// The input and the reading position for libpng's callback. `at` never passes the end of `bytes`,
// so the subtraction in the callback cannot wrap.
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
    // sizeof also counts the literal's closing zero, so eight names make 40 bytes and 40 / 5 = 8.
    constexpr int carriedCount = int(sizeof carried / 5);
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop readInfo = reader ? png_create_info_struct(reader) : nullptr;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop writeInfo = writer ? png_create_info_struct(writer) : nullptr;
    QByteArray data;
    PngRead source{bytes};
    // Run on each way out. The destroy calls accept null structs, so it also serves when only some
    // of the four were created.
    const auto cleanup = [&] {
        png_destroy_read_struct(&reader, &readInfo, nullptr);
        png_destroy_write_struct(&writer, &writeInfo);
    };
    if (!readInfo || !writeInfo) {
        cleanup();
        return false;
    }
    // An error in either struct jumps back into this condition. Both targets must be in place
    // before the calls below, since almost any of them may raise one.
    if (setjmp(png_jmpbuf(reader)) || setjmp(png_jmpbuf(writer))) {
        cleanup();
        return false;
    }
    png_set_read_fn(reader, &source, [](png_structp p, png_bytep into, png_size_t length) {
        auto* from = static_cast<PngRead*>(png_get_io_ptr(p));
        // Compares with what is left instead of adding to `at`, so a huge length cannot overflow.
        // png_error does not return, so the copy below is not reached.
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
    // libpng normally drops chunks it does not know. The writer needs the list as well: the
    // capital last letter of names such as acTL marks them as not to be copied, and without ALWAYS
    // they would not be written.
    png_set_keep_unknown_chunks(reader, PNG_HANDLE_CHUNK_ALWAYS, carried, carriedCount);
    png_set_keep_unknown_chunks(writer, PNG_HANDLE_CHUNK_ALWAYS, carried, carriedCount);
    // Reads to the end of the file, so chunks that stand after the picture are in the list fetched
    // next.
    png_read_png(reader, readInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    png_unknown_chunkp unknown = nullptr;
    const int unknowns = png_get_unknown_chunks(reader, readInfo, &unknown);
    // The frames' data decide, not the control chunk: a file with acTL but no fdAT counts as a
    // still picture. With no unknown chunks the range is empty.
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
    // PNG_HAVE_PLTE puts a chunk into the last group written before the picture data. An fcTL
    // found after the picture belongs to a later frame and must keep its place among the fdAT
    // chunks.
    for (png_unknown_chunk& chunk : chunks)
        if (!(chunk.location & PNG_AFTER_IDAT)
            && (std::memcmp(chunk.name, "acTL", 4) == 0 || std::memcmp(chunk.name, "fcTL", 4) == 0))
            chunk.location = PNG_HAVE_PLTE;
    if (!chunks.empty())
        png_set_unknown_chunks(writer, writeInfo, chunks.data(), int(chunks.size()));
    // From here on each property is copied only when the source has it. Whatever is not asked for,
    // such as text, the time of change and the old Exif, is thereby left behind.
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
    // A palette picture fills `alpha` and `alphas`, a grey or RGB one fills `transparent`. Passing
    // on all three covers both.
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
    // The rows still belong to readInfo and the writer only borrows them, so the reader must not
    // be destroyed before png_write_png is done.
    png_set_rows(writer, writeInfo, png_get_rows(reader, readInfo));
    png_write_png(writer, writeInfo, PNG_TRANSFORM_IDENTITY, nullptr);
    // Comes before the file is written because writeFileSynced may throw, and the structs would
    // then not be freed.
    cleanup();
    writeFileSynced(out, data);
    return true;
}

/// Calls `take` with the type, the start and the end of each chunk in [from, to), padding included. False when
/// a chunk runs past `to`.
template <typename Take>
bool webPChunks(std::span<const uint8_t> bytes, size_t from, size_t to, Take take)
{
    // A chunk starts with four letters and a little-endian 32-bit size. Fewer than 8 bytes left at
    // the end are passed over and do not make the walk fail.
    while (from + 8 <= to) {
        const size_t size = size_t(bytes[from + 4]) | size_t(bytes[from + 5]) << 8 | size_t(bytes[from + 6]) << 16
                            | size_t(bytes[from + 7]) << 24;
        // The loop's condition guarantees those 8 bytes, so the subtraction cannot go below zero.
        if (size > to - from - 8)
            return false;
        // An odd size is followed by a padding byte: a chunk at 12 with a size of 5 ends at 12 + 8
        // + 5 + 1 = 26. The minimum allows for a last chunk whose padding is absent.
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
    // Also ensures that the size bytes read below exist.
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
    // The RIFF size counts from byte 8, so a size of 100 ends the file at 108. Bytes behind that
    // are dropped, and a size beyond the real end is cut to it.
    const size_t end = std::min(bytes.size(), riff + 8);
    QByteArray kept;
    bool framesWhole = true;
    const bool whole = webPChunks(bytes, 12, end, [&](std::string_view type, size_t from, size_t to) {
        if (listed(drawn, type)) {
            QByteArray chunk = piece(from, to);
            // Byte 8 is the first one after the chunk's own header and holds the flags. 0x1C
            // becomes 0x10, so the flag for alpha survives.
            if (type == "VP8X" && chunk.size() > 8)
                chunk[8] = char(chunk[8] & ~0x0C); // no Exif, no XMP
            kept += chunk;
            if (kept.size() & 1)
                kept += '\0'; // the padding of an odd chunk that ends the file
        } else if (type == "ANMF") {
            // Where and how long the frame is shown, then its own chunks.
            const size_t chunks = std::min(to, from + 8 + 16);
            // Takes the 16 bytes of placing and timing without the chunk's old header, because its
            // size is worked out anew below.
            QByteArray frame = piece(from + 8, chunks);
            // The walk stands to the left of && so that it runs for every frame. One broken frame
            // keeps the flag false from then on.
            framesWhole = webPChunks(bytes, chunks, to,
                                     [&](std::string_view inner, size_t lower, size_t upper) {
                                         if (listed(inFrame, inner))
                                             frame += piece(lower, upper);
                                     })
                          && framesWhole;
            // The frame may have shrunk, so its size is counted again: 16 bytes of placing and one
            // image piece of 108 give 124.
            kept += "ANMF" + le32(size_t(frame.size())) + frame;
        }
    });
    if (!whole || !framesWhole)
        return std::nullopt;
    // The size in the header also covers the four letters WEBP, hence the 4.
    return "RIFF" + le32(4 + size_t(kept.size())) + "WEBP" + kept;
}

// Cuts the file down with webPPicture first and then lets the mux library add the new Exif block.
// The compressed image data are not decoded.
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
        // The closing 1 makes the mux keep its own copy of the block. A failure only clears `ok`,
        // so the releases further down still run.
        ok = WebPMuxSetChunk(mux, "EXIF", &block, 1) == WEBP_MUX_OK;
    }
    WebPData assembled;
    // Assembling may be skipped, and the clear at the end needs a defined value even then.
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
    // An Exif directory is not written for nothing: the caller sets the tag that points to it only
    // when the offset is not 0.
    if (dates.empty())
        return 0;
    // Makes the Exif directory the current one of `to`, so the fields set below go there and not
    // into a page.
    if (TIFFCreateEXIFDirectory(to) != 0)
        return 0;
    for (const auto& [tag, value] : dates) {
        // Ends the text at its first zero, since TIFFSetField takes a C string: 20 bytes with a
        // closing zero become 19 characters. A value without a zero is used whole.
        const QByteArray text = value.left(value.indexOf('\0') < 0 ? value.size() : value.indexOf('\0'));
        TIFFSetField(to, tag, text.constData());
    }
    uint64_t offset = 0;
    // Written ahead of the page so that its offset is known when the page's tag is set. A failure
    // gives 0, and the copy goes on without dates.
    if (!TIFFWriteCustomDirectory(to, &offset))
        offset = 0;
    TIFFFreeDirectory(to); // the dates' fields, before the image's own directory starts
    TIFFCreateDirectory(to);
    return offset;
}

// Carries over every page with a fixed set of tags and its pieces as stored. `out` is opened by
// libtiff, so a failure may leave it part-written.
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
    // Keeps the source's byte order. The pieces are moved without conversion, so 16-bit samples
    // under the other order would be read with their bytes swapped.
    TIFF* to = TIFFOpen(out.c_str(), TIFFIsBigEndian(from) ? "wb" : "wl");
    if (!to) {
        TIFFClose(from);
        return false;
    }
    bool ok = true;
    bool first = true;
    do {
        // Happens once and before any tag of the first page, because writeDates leaves `to` on a
        // new, empty directory and would discard fields set earlier.
        if (std::exchange(first, false))
            if (const uint64_t dateDirectory = writeDates(to, dates))
                TIFFSetField(to, TIFFTAG_EXIFIFD, dateDirectory);
        // TIFFGetField writes through the pointer with the width of the tag's own type, so a tag
        // must be listed under the helper that matches it. Tags the page lacks are skipped.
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
        // Compression stands before the predictor because libtiff knows that tag only once a codec
        // that uses it is set. Tags in none of these lists, such as the artist or a description,
        // are not carried over.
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
        // JPEG strips and tiles may share their tables through this tag, and without it they could
        // not be decoded. It too depends on the compression set above.
        if (TIFFGetField(from, TIFFTAG_JPEGTABLES, &count32, &blob))
            TIFFSetField(to, TIFFTAG_JPEGTABLES, count32, blob);
        if (TIFFGetField(from, TIFFTAG_ICCPROFILE, &count32, &blob))
            TIFFSetField(to, TIFFTAG_ICCPROFILE, count32, blob);

        const bool tiled = TIFFIsTiled(from);
        const uint32_t pieces = tiled ? TIFFNumberOfTiles(from) : TIFFNumberOfStrips(from);
        // Twice the unpacked size and 64 KiB; the check below allows 16 times that. A strip of
        // 1,000,000 bytes gives 2,065,536, so up to 33,048,576 stored bytes are accepted.
        const tmsize_t limit = tiled ? TIFFTileSize(from) * 2 + 65536 : TIFFStripSize(from) * 2 + 65536;
        std::vector<uint8_t> buffer;
        uint64_t* lengths = nullptr;
        // The array belongs to `from` and holds for the current page only. It stays null when the
        // tag is missing, which skips the loop and fails the page.
        TIFFGetField(from, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &lengths);
        for (uint32_t i = 0; ok && lengths && i < pieces; ++i) {
            // A few bytes can claim a piece of gigabytes, or the whole file for each of thousands of pieces:
            // neither is held nor written.
            if (lengths[i] > left || tmsize_t(lengths[i]) > limit * 16) {
                ok = false;
                break;
            }
            // The budget runs across all pages. In a file of 1000 bytes, a piece of 600 leaves
            // 400, and a next one of 500 is refused.
            left -= lengths[i];
            // At least one byte, so that an empty piece still has a buffer to point to.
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
        // Finishes the page and leaves `to` with an empty directory for the next one. After the
        // last page TIFFReadDirectory gives false and the loop ends with `ok` still true.
        ok = ok && lengths && TIFFWriteDirectory(to);
    } while (ok && TIFFReadDirectory(from));
    // Closing writes out what libtiff still holds, so it has to come before syncFile.
    TIFFClose(to);
    TIFFClose(from);
    return ok && syncFile(out);
}

} // namespace

// Unpacks all frames and encodes them again with the same indices and colour maps. Only the
// screen, the loop count, each frame's control block and the images are written, so comments and
// other extensions fall away.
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
    // Empty means that the file gives no loop count, which differs from a count of 0, the usual
    // sign for endless repetition.
    std::optional<int> loops;
    const SavedImage& first = gif->SavedImages[0];
    for (int b = 0; b + 1 < first.ExtensionBlockCount; ++b) {
        const ExtensionBlock& block = first.ExtensionBlocks[b];
        const ExtensionBlock& next = first.ExtensionBlocks[b + 1];
        // The count follows the 11-byte name in a block of its own: a 1, then the number with its
        // low byte first. The bytes 1, 44, 1 mean 44 + 256 = 300.
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
            && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount >= 3 && next.Bytes[0] == 1)
            loops = next.Bytes[1] | next.Bytes[2] << 8;
    }
    GifFileType* to = EGifOpenFileName(out.c_str(), true, &error);
    bool ok = to != nullptr;
    if (ok) {
        // Extensions need the newer GIF version. It must be chosen before the screen is written,
        // because the file's signature goes out with that.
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
        // Carries the frame's delay, disposal and transparent colour. The block applies to the
        // image that follows it, so it is written first; a frame without one gets none.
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
    // Closing writes the end mark, so its failure spoils the copy. `to` is null when the output
    // could not be opened.
    if (to && EGifCloseFile(to, &error) != GIF_OK)
        ok = false;
    DGifCloseFile(gif, &error);
    return ok && syncFile(out);
}

// Writes a copy to `out` that carries `exif` in place of the old metadata. The GIF route takes no
// Exif and the TIFF route only the dates. Types without a route give false.
bool ImageCodecs::copyWithoutMetadata(const ImageSource& source, const QByteArray& exif,
                                      const std::filesystem::path& out)
{
    try {
        // The first image's profile and dates are read below, so an empty list has to be turned
        // away here.
        if (!source.type || source.images.empty())
            return false;
        // The TIFF copy moves strips and tiles as stored; every other copy holds the picture whole.
        const bool tiff = source.type->conformsTo(types::tiff) && !source.type->conformsTo(types::rawImage);
        if (!tiff && !fitsInMemory(source))
            return false;
        MappedFile mapped(source.path);
        const QByteArray& icc = source.images.front().icc;
        // The number of images decides: a single one is copied with the profile found above,
        // several go to the routine that rebuilds the index.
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
        if (source.type->id == types::jpegXL)
            return copyJXL(mapped.bytes(), exif, out);
        // `tiff` is false for raw photos that conform to TIFF, so they are not copied as plain
        // TIFF. The dates come from the first image, in line with copyTIFF writing them to the
        // first page.
        if (tiff)
            return copyTIFF(source.path, source.images.front().exif.dates, out);
    } catch (const std::bad_alloc&) {
        ProcessLimits::noteOutOfMemory();
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace plivok
