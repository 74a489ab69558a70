/*
 * Turns picture files into tightly packed 8-bit RGBA, and RGBA back into JPEG or PNG bytes.
 * ImageCodecs::decode checks the declared size, maps the file and picks a decoder by the source's
 * type; a failure or exception ends there as nullopt. A decoder whose library has already turned
 * the picture sets `upright`, and `oriented` then leaves those pixels alone. The encoders and the
 * file writers throw on failure instead, while syncFile answers with a bool.
 */
#include "kit/media/helper/ImageFile.h"

#include "kit/media/MappedFile.h"
#include "kit/media/helper/ImageFormats.h"
#include "kit/media/helper/JpegFailure.h"
#include "kit/media/helper/LateHeif.h"
#include "kit/media/helper/ProcessLimits.h"
#include "kit/media/helper/StillDecoder.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/mux.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>

namespace plivok {

namespace {

// Creates or empties the file and writes all of `data`, throwing on any failure. What was written
// up to a failure stays on the disk, so removing it falls to the caller.
void writeWhole(const std::filesystem::path& path, const QByteArray& data, bool synced)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::runtime_error("cannot create");
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // write may take fewer bytes than it is offered. With 10 bytes left and 4 accepted, the
        // next round starts 4 bytes further on with 6 left.
        const ssize_t written = ::write(fd, at, size_t(left));
        // A signal that came before any byte was written is no failure; the same range is offered
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure too, since trying again without progress could go on forever.
        if (written <= 0) {
            ::close(fd);
            throw std::runtime_error("write failed");
        }
        at += written;
        left -= written;
    }
    const bool kept = !synced || ::fsync(fd) == 0;
    // The descriptor is closed even after a failed sync. The result of close counts as well,
    // because some file systems report a delayed write error only there.
    if (::close(fd) != 0 || !kept)
        throw std::runtime_error(kept ? "write failed" : "sync failed");
}

} // namespace

// Returning means that the kernel has taken the bytes, not that they have reached the disk.
void writeFile(const std::filesystem::path& path, const QByteArray& data)
{
    writeWhole(path, data, false);
}

// Returns only once fsync has succeeded, which is what lets a copy built in memory report true.
void writeFileSynced(const std::filesystem::path& path, const QByteArray& data)
{
    writeWhole(path, data, true);
}

// Flushes a file that a library has written and closed by itself, as the GIF and TIFF copies need.
// O_NOFOLLOW makes a symbolic link in the last part of the path a failure.
bool syncFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool kept = ::fsync(fd) == 0;
    ::close(fd);
    return kept;
}

namespace {

// libjpeg reports errors by jumping back to the setjmp below, not by return values. CMYK and YCCK
// files are read as CMYK and turned into RGB here; all others leave the library as RGBA.
std::optional<Pixels> decodeJPEG(std::span<const uint8_t> bytes)
{
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = failure.quiet();
    Pixels pixels;
    // Comes back non-zero when a later libjpeg call fails. `info` and `pixels` are declared above
    // it so that the jump does not cross their initialisation.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // libjpeg turns YCCK into CMYK but neither of them into RGB, hence the extra pass after the
    // rows are read.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    pixels.width = int(info.output_width);
    pixels.height = int(info.output_height);
    // Both output layouts take 4 bytes a pixel, so one size serves CMYK and RGBA, and the CMYK
    // pass can work in place.
    pixels.rgba.resize(qsizetype(pixels.width) * pixels.height * 4);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines moves output_scanline forward, which both places the next row and
        // ends the loop.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.rgba.data()) + size_t(info.output_scanline) * pixels.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (cmyk) {
        // Adobe writes inverted CMYK; K multiplies each channel.
        auto* p = reinterpret_cast<uint8_t*>(pixels.rgba.data());
        // With inverted values 255 means no ink: a first channel of 200 and a K of 128 give 200 *
        // 128 / 255 = 100 for red. K is read before its byte is overwritten with the opaque alpha.
        for (qsizetype i = 0; i < pixels.rgba.size(); i += 4) {
            const int k = p[i + 3];
            p[i] = uint8_t(p[i] * k / 255);
            p[i + 1] = uint8_t(p[i + 1] * k / 255);
            p[i + 2] = uint8_t(p[i + 2] * k / 255);
            p[i + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// Uses libpng's simplified interface, which converts palettes, grey and 16-bit samples to the
// format asked for and reports errors by return value, so no setjmp is needed.
std::optional<Pixels> decodePNG(std::span<const uint8_t> bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    // Must be set before PNG_IMAGE_SIZE is used, since that works the size out from the format:
    // 100 by 50 pixels at 4 bytes make 20,000.
    image.format = PNG_FORMAT_RGBA;
    Pixels pixels;
    pixels.width = int(image.width);
    pixels.height = int(image.height);
    pixels.rgba.resize(qsizetype(PNG_IMAGE_SIZE(image)));
    // A row stride of 0 stands for rows packed without gaps, as Pixels expects. No background is
    // needed because the alpha channel is kept.
    if (!png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

// Draws only the first frame, at its place on a transparent canvas of the size of the GIF's
// screen.
std::optional<Pixels> decodeGIF(const std::filesystem::path& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return std::nullopt;
    std::optional<Pixels> result;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && gif->SWidth > 0 && gif->SHeight > 0) {
        const SavedImage& frame = gif->SavedImages[0];
        // The frame's own colours win over the shared ones. When there are neither, the drawing
        // loop does not run and the canvas stays transparent.
        const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        GraphicsControlBlock control{};
        // Set beforehand because a frame without a control extension leaves `control` untouched,
        // and a zero here would make colour 0 transparent.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, 0, &control);
        Pixels pixels;
        pixels.width = gif->SWidth;
        pixels.height = gif->SHeight;
        pixels.rgba = QByteArray(qsizetype(pixels.width) * pixels.height * 4, '\0');
        auto* out = reinterpret_cast<uint8_t*>(pixels.rgba.data());
        const auto& d = frame.ImageDesc;
        for (int y = 0; map && y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int cx = d.Left + x, cy = d.Top + y;
                // Positions and sizes in a GIF are unsigned, so only the right and lower edges
                // need clipping. A frame 20 wide at Left 90 on a canvas of 100 draws columns 90 to
                // 99.
                if (cx >= pixels.width || cy >= pixels.height)
                    continue;
                const int index = frame.RasterBits[size_t(y) * d.Width + x];
                // Skipped pixels keep the zero bytes of the canvas, so they are fully transparent;
                // an index beyond the colour map is treated the same way.
                if (index == control.TransparentColor || index >= map->ColorCount)
                    continue;
                uint8_t* p = out + (size_t(cy) * pixels.width + cx) * 4;
                p[0] = map->Colors[index].Red;
                p[1] = map->Colors[index].Green;
                p[2] = map->Colors[index].Blue;
                p[3] = 255;
            }
        result = std::move(pixels);
    }
    DGifCloseFile(gif, &error);
    return result;
}

// The animation decoder takes a still image as an animation of one frame, so both kinds go the
// same way. The result is the whole canvas after the first frame.
std::optional<Pixels> decodeWebP(std::span<const uint8_t> bytes)
{
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return std::nullopt;
    WebPAnimInfo info;
    uint8_t* frame = nullptr;
    int timestamp = 0;
    std::optional<Pixels> result;
    if (WebPAnimDecoderGetInfo(decoder, &info) && WebPAnimDecoderGetNext(decoder, &frame, &timestamp)) {
        Pixels pixels;
        pixels.width = int(info.canvas_width);
        pixels.height = int(info.canvas_height);
        // `frame` points into memory that the decoder owns, so the pixels are copied before the
        // decoder is deleted.
        pixels.rgba = QByteArray(reinterpret_cast<const char*>(frame), qsizetype(pixels.width) * pixels.height * 4);
        result = std::move(pixels);
    }
    WebPAnimDecoderDelete(decoder);
    return result;
}

// Decodes the primary image only. The context is released by its unique_ptr on every return, while
// the handle and the image are released by hand.
std::optional<Pixels> decodeHEIF(const std::filesystem::path& path)
{
    const auto freeContext = [](heif_context* context) { heif_context_free(context); };
    std::unique_ptr<heif_context, decltype(freeContext)> context(heif_context_alloc(), freeContext);
    if (heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok)
        return std::nullopt;
    heif_image* image = nullptr;
    // libheif applies the file's rotation and mirroring itself.
    const heif_error error =
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    // Decoding is over, whether it worked or not, so the handle goes before the error is looked at
    // and no return path has to remember it.
    heif_image_handle_release(handle);
    if (error.code != heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    Pixels pixels;
    pixels.width = heif_image_get_width(image, heif_channel_interleaved);
    pixels.height = heif_image_get_height(image, heif_channel_interleaved);
    // Without this, `oriented` would apply the Exif orientation on top of the turn already made.
    pixels.upright = true;
    pixels.rgba.resize(qsizetype(pixels.width) * pixels.height * 4);
    // Rows are copied one by one because libheif may pad them: a width of 100 needs 400 bytes, and
    // the stride may be larger.
    for (int y = 0; plane && y < pixels.height; ++y)
        std::memcpy(pixels.rgba.data() + qsizetype(y) * pixels.width * 4, plane + size_t(y) * stride,
                    size_t(pixels.width) * 4);
    heif_image_release(image);
    if (!plane)
        return std::nullopt;
    return pixels;
}

/// Grey and RGB pictures of 8 or 16 bits a sample, read row by row. libtiff's own RGBA reader scales
/// 16-bit grey wrongly, so it is left for the layouts this does not read (tiles, palettes, planes apart).
std::optional<Pixels> decodeTIFFRows(TIFF* tiff, uint32_t width, uint32_t height)
{
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    // The defaulted getter supplies the standard value for a missing tag. Photometric has no
    // default, so a file without it is refused here.
    if (TIFFIsTiled(tiff) || !TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits)
        || !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples)
        || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return std::nullopt;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const int colours = grey ? 1 : 3;
    if ((bits != 8 && bits != 16) || planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT
        || (!grey && photometric != PHOTOMETRIC_RGB) || samples < colours || samples > 4)
        return std::nullopt;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    // Only the first extra sample is looked at, and only when it is marked as alpha. Otherwise the
    // picture comes out opaque.
    const bool alpha = samples > colours && extraCount > 0 && extra
                       && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    const tmsize_t line = TIFFScanlineSize(tiff);
    // The pixel loop reads width * samples * bytes from each row, so a shorter scanline would be
    // overrun. An RGB row of 100 pixels at 16 bits needs 600 bytes.
    if (line < tmsize_t(width) * samples * (bits / 8))
        return std::nullopt;
    std::vector<uint8_t> row(static_cast<size_t>(line));
    Pixels pixels;
    pixels.width = int(width);
    pixels.height = int(height);
    pixels.rgba.resize(qsizetype(width) * height * 4);
    auto* out = reinterpret_cast<uint8_t*>(pixels.rgba.data());
    for (uint32_t y = 0; y < height; ++y) {
        // One unreadable row gives up the whole result; decodeTIFF then falls back on libtiff's
        // RGBA reader.
        if (TIFFReadScanline(tiff, row.data(), y, 0) < 0)
            return std::nullopt;
        for (uint32_t x = 0; x < width; ++x) {
            const auto sample = [&](int index) -> uint8_t {
                const size_t at = size_t(x) * samples + size_t(index);
                if (bits == 8)
                    return row[at];
                uint16_t value = 0;
                std::memcpy(&value, row.data() + at * 2, 2); // libtiff hands samples in the machine's order
                // Scales to 8 bits with rounding: 32768 gives (8355840 + 32767) / 65535 = 128, and
                // 65535 gives 255. The largest product still fits 32 bits.
                return uint8_t((uint32_t(value) * 255 + 32767) / 65535);
            };
            uint8_t* p = out + (size_t(y) * width + x) * 4;
            if (grey) {
                const uint8_t g = photometric == PHOTOMETRIC_MINISWHITE ? uint8_t(255 - sample(0)) : sample(0);
                p[0] = p[1] = p[2] = g;
            } else {
                p[0] = sample(0);
                p[1] = sample(1);
                p[2] = sample(2);
            }
            // The sample right after the colours is the alpha: index 1 for grey, index 3 for RGB.
            p[3] = alpha ? sample(colours) : 255;
        }
    }
    return pixels;
}

// Tries decodeTIFFRows first and libtiff's RGBA reader when that declines. The file is closed at
// one place, after both.
std::optional<Pixels> decodeTIFF(const std::filesystem::path& path)
{
    // The handlers belong to the whole process; null keeps libtiff from printing its messages.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return std::nullopt;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::optional<Pixels> result;
    // Keeps the 4-byte pixels below 2 GiB, which is fewer than 536,870,912 pixels. The 64-bit
    // product cannot wrap, and a missing size tag leaves 0 and fails here.
    if (width > 0 && height > 0 && uint64_t(width) * height < (1ull << 31) / 4) {
        result = decodeTIFFRows(tiff, width, height);
        std::vector<uint32_t> raster;
        if (!result)
            raster.resize(size_t(width) * height);
        // TOPLEFT puts the top row first, where the plain reader would start at the bottom. The
        // closing 0 tells libtiff to carry on past damaged data.
        if (!result && TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            Pixels pixels;
            pixels.width = int(width);
            pixels.height = int(height);
            pixels.rgba.resize(qsizetype(raster.size()) * 4);
            auto* out = reinterpret_cast<uint8_t*>(pixels.rgba.data());
            for (size_t i = 0; i < raster.size(); ++i) {
                // libtiff packs a pixel by its position within the 32-bit value, so the macros
                // give the right bytes whatever the machine's byte order.
                out[i * 4] = uint8_t(TIFFGetR(raster[i]));
                out[i * 4 + 1] = uint8_t(TIFFGetG(raster[i]));
                out[i * 4 + 2] = uint8_t(TIFFGetB(raster[i]));
                out[i * 4 + 3] = uint8_t(TIFFGetA(raster[i]));
            }
            result = std::move(pixels);
        }
    }
    TIFFClose(tiff);
    return result;
}

// Develops the sensor data itself. The three LibRaw steps must run in this order, since each works
// on what the one before left in the object.
std::optional<Pixels> decodeRaw(const std::filesystem::path& path)
{
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(path.c_str()) != LIBRAW_SUCCESS || raw->unpack() != LIBRAW_SUCCESS
        || raw->dcraw_process() != LIBRAW_SUCCESS)
        return std::nullopt;
    int error = 0;
    libraw_processed_image_t* image = raw->dcraw_make_mem_image(&error);
    // The copy below moves exactly 3 bytes a pixel, so a bitmap with other channels or depth is
    // refused.
    if (!image || image->type != LIBRAW_IMAGE_BITMAP || image->colors != 3 || image->bits != 8) {
        LibRaw::dcraw_clear_mem(image);
        return std::nullopt;
    }
    Pixels pixels;
    pixels.width = image->width;
    pixels.height = image->height;
    // LibRaw has already turned the picture by the orientation the camera recorded.
    pixels.upright = true;
    pixels.rgba.resize(qsizetype(pixels.width) * pixels.height * 4);
    auto* out = reinterpret_cast<uint8_t*>(pixels.rgba.data());
    for (size_t i = 0; i < size_t(pixels.width) * pixels.height; ++i) {
        std::memcpy(out + i * 4, image->data + i * 3, 3);
        out[i * 4 + 3] = 255;
    }
    LibRaw::dcraw_clear_mem(image);
    return pixels;
}

} // namespace

// Dividing avoids an overflow in width * height: at a height of 20,000 the widest picture let
// through is 20,000. Zero and negative sizes are refused before the division.
bool ImageCodecs::fitsInMemory(std::int64_t width, std::int64_t height)
{
    // Twice the largest photos cameras make; a 400-megapixel picture is 1.6 GB of pixels decoded.
    constexpr std::int64_t mostPixels = 400'000'000;
    return width > 0 && height > 0 && width <= mostPixels / height;
}

// One image that is too large refuses the whole source. A source without images passes, so a
// caller that needs one must check for it.
bool ImageCodecs::fitsInMemory(const ImageSource& source)
{
    return std::ranges::all_of(source.images,
                               [](const ImageMeta& image) { return fitsInMemory(image.width, image.height); });
}

std::optional<Pixels> ImageCodecs::decode(const ImageSource& source)
{
    try {
        // Judges the sizes given in the source's description, before the file is opened or any
        // pixels are allocated.
        if (!source.type || !fitsInMemory(source))
            return std::nullopt;
        // The spans given to the decoders point into this mapping, so it has to outlive the calls
        // below. The returned pixels own their memory.
        MappedFile mapped(source.path);
        if (source.type->conformsTo(types::jpeg))
            return decodeJPEG(mapped.bytes());
        if (source.type->conformsTo(types::png))
            return decodePNG(mapped.bytes());
        if (source.type->conformsTo(types::gif))
            return decodeGIF(source.path);
        if (source.type->conformsTo(types::webp))
            return decodeWebP(mapped.bytes());
        // Must come before the TIFF test: a type that conforms to both has to be developed by
        // LibRaw.
        if (source.type->conformsTo(types::rawImage))
            return decodeRaw(source.path);
        if (source.type->id == "com.microsoft.bmp")
            return decodeBMP(mapped.bytes());
        if (source.type->conformsTo(types::tiff))
            return decodeTIFF(source.path);
        if (source.type->conformsTo(types::heif) || source.type->id == "public.avif")
            return decodeHEIF(source.path);
        // The remaining types are decoded only if StillDecoder reads the same type from the bytes
        // as the source declares.
        if (source.type == StillDecoder::typeOf(mapped.bytes()))
            return StillDecoder::decode(mapped.bytes());
    } catch (const std::bad_alloc&) {
        // Running out of memory is passed on to ProcessLimits. This handler has to stand before
        // the one for std::exception, its base class, or it would not be reached.
        ProcessLimits::noteOutOfMemory();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Walks the output and works out which source pixel belongs at each place, so every output pixel
// is written once. Orientation 1, values outside 1 to 8 and upright pixels come back unchanged.
Pixels ImageCodecs::oriented(const Pixels& pixels, int orientation)
{
    if (orientation < 2 || orientation > 8 || pixels.upright)
        return pixels;
    // Orientations 5 to 8 exchange rows and columns, so width and height change places.
    const bool swap = orientation >= 5;
    Pixels out;
    out.width = swap ? pixels.height : pixels.width;
    out.height = swap ? pixels.width : pixels.height;
    out.upright = true;
    out.rgba.resize(pixels.rgba.size());
    // Handles a pixel as one 32-bit value, so its four channels move together.
    const auto* in = reinterpret_cast<const uint32_t*>(pixels.rgba.constData());
    auto* to = reinterpret_cast<uint32_t*>(out.rgba.data());
    const int w = pixels.width, h = pixels.height;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            // A quarter turn clockwise. For a source 4 wide and 3 high, output (0, 0) takes source
            // (0, 2), so the bottom left corner moves to the top left.
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            // A quarter turn the other way. With the same 4 by 3 source, output (0, 0) takes (3,
            // 0), the top right corner.
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            to[size_t(y) * out.width + x] = in[size_t(sy) * w + sx];
        }
    return out;
}

// Shrinks so that the longer edge becomes `side` and never enlarges: 4000 by 3000 at 1000 gives
// 1000 by 750. A very thin picture keeps at least one pixel, so 5000 by 2 at 100 gives 100 by 1.
Pixels ImageCodecs::fitted(const Pixels& pixels, int side)
{
    const int longer = std::max(pixels.width, pixels.height);
    if (longer <= side || longer == 0)
        return pixels;
    Pixels out;
    out.width = std::max(1, int(int64_t(pixels.width) * side / longer));
    out.height = std::max(1, int(int64_t(pixels.height) * side / longer));
    out.upright = pixels.upright;
    out.rgba.resize(qsizetype(out.width) * out.height * 4);
    // Box filter: each output pixel averages the source pixels it covers.
    const auto* in = reinterpret_cast<const uint8_t*>(pixels.rgba.constData());
    auto* to = reinterpret_cast<uint8_t*>(out.rgba.data());
    for (int y = 0; y < out.height; ++y) {
        // Source rows from y0 up to but not including y1 make up output row y. Ten rows shrunk to
        // four split as 0-2, 2-5, 5-7 and 7-10, without gap or overlap. Taking at least one row
        // keeps the divisor `n` above zero.
        const int y0 = int(int64_t(y) * pixels.height / out.height);
        const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * pixels.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int x0 = int(int64_t(x) * pixels.width / out.width);
            const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * pixels.width / out.width));
            uint64_t sum[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += in[(size_t(sy) * pixels.width + sx) * 4 + c];
            const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
            for (int c = 0; c < 4; ++c)
                to[(size_t(y) * out.width + x) * 4 + c] = uint8_t(sum[c] / n);
        }
    }
    return out;
}

// The alpha channel is dropped, as JPEG has none. `exif` and `xmp` are passed without their
// signatures, which are put in front here; a block too long for one marker is left out without an
// error.
QByteArray ImageCodecs::encodeJPEG(const Pixels& pixels, int quality, const QByteArray& exif, const QByteArray& icc,
                                   const QByteArray& xmp)
{
    jpeg_compress_struct info{};
    JpegFailure failure{};
    info.err = failure.quiet();
    // Null makes jpeg_mem_dest allocate the output itself and let it grow. The buffer then has to
    // be released with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        throw std::runtime_error("jpeg encoding failed");
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(pixels.width);
    info.image_height = JDIMENSION(pixels.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    // Derives the file's colour space from in_color_space, so the input fields must be filled in
    // before it, and the quality set after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Markers may stand only between the start of compression and the first row. A marker's
    // two-byte length counts itself, which leaves 65533 bytes; with the 6-byte signature, up to
    // 65527 bytes of Exif fit.
    if (!exif.isEmpty() && exif.size() <= 65533 - 6) {
        const QByteArray block = QByteArray("Exif\0\0", 6) + exif;
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(block.constData()),
                          unsigned(block.size()));
    }
    // The identifier is 28 characters and a zero, so 65504 bytes remain for the packet.
    if (!xmp.isEmpty() && xmp.size() <= 65533 - 29) {
        const QByteArray block = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + xmp;
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(block.constData()),
                          unsigned(block.size()));
    }
    // Needs no size check, because the library spreads a long profile over several markers.
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    while (info.next_scanline < info.image_height) {
        auto* row = reinterpret_cast<JSAMPROW>(const_cast<char*>(pixels.rgba.constData()))
                    + size_t(info.next_scanline) * pixels.width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // `buffer` and `size` hold their final values only after this call. Destroying `info` does not
    // free the buffer.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

namespace {

// Owns libpng's two write structs and gathers the encoded bytes in `out`. libpng keeps a pointer
// to this object for its write callback, so it must not be copied or moved.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    QByteArray out;

    PngWriter()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png ? png_create_info_struct(png) : nullptr;
        if (!info)
            throw std::runtime_error("png");
        png_set_write_fn(
            png, this,
            [](png_structp p, png_bytep data, png_size_t length) {
                static_cast<PngWriter*>(png_get_io_ptr(p))
                    ->out.append(reinterpret_cast<const char*>(data), qsizetype(length));
            },
            nullptr);
    }
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
};

} // namespace

QByteArray ImageCodecs::encodePNG(const Pixels& pixels, const QByteArray& exif, const QByteArray& icc)
{
    PngWriter writer;
    // libpng's errors jump to here. `writer` was built before this point, so the throw unwinds it
    // and frees both structs.
    if (setjmp(png_jmpbuf(writer.png)))
        throw std::runtime_error("png encoding failed");
    png_set_IHDR(writer.png, writer.info, png_uint_32(pixels.width), png_uint_32(pixels.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!icc.isEmpty())
        png_set_iCCP(writer.png, writer.info, "icc", 0, reinterpret_cast<png_const_bytep>(icc.constData()),
                     png_uint_32(icc.size()));
    if (!exif.isEmpty())
        png_set_eXIf_1(writer.png, writer.info, png_uint_32(exif.size()),
                       reinterpret_cast<png_bytep>(const_cast<char*>(exif.constData())));
    // Writes the header and the chunks set so far, so the profile and the Exif must be set before
    // it. The rows have to follow it.
    png_write_info(writer.png, writer.info);
    for (int y = 0; y < pixels.height; ++y)
        png_write_row(writer.png,
                      reinterpret_cast<png_const_bytep>(pixels.rgba.constData()) + size_t(y) * pixels.width * 4);
    png_write_end(writer.png, writer.info);
    return writer.out;
}

} // namespace plivok
