// Stills through libheif, from 8-bit sRGB RGBA.

#include "kit/phone/codecs/AvPictures.h"
#include "kit/phone/codecs/NowAvCodecs.h"

#include <libheif/heif.h>

#include <cmath>
#include <cstring>

namespace plivok {

namespace {

// Makes a stateless unique_ptr deleter from a C release function, so libheif objects are released
// on the early returns too.
template <class T, void (*Free)(T*)>
struct Freed {
    void operator()(T* value) const { Free(value); }
};

// libheif's write callback. It adds each chunk to the QByteArray passed as userdata, so the file
// grows in memory.
heif_error append(heif_context*, const void* data, std::size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

// The RGBA picture's pixels, whatever format it came in.
std::optional<NowPicture> rgbaOf(const NowPicture& picture)
{
    if (picture.format == NowPicture::Format::rgba)
        return picture;
    av::Scaler scaler;
    // The size stays the same and only the pixel layout changes. The result lives in FFmpeg's
    // buffer and still has to be copied into a NowPicture.
    const av::Frame frame = scaler.frame(picture, AV_PIX_FMT_RGBA);
    if (!frame)
        return std::nullopt;
    NowPicture out = NowPicture::blank(NowPicture::Format::rgba, picture.width, picture.height);
    // The two buffers may pad their rows differently, so each row is found by its own buffer's
    // stride.
    for (int row = 0; row < frame->height; ++row)
        std::memcpy(out.planes[0].data + std::size_t(row) * out.planes[0].stride,
                    frame->data[0] + std::ptrdiff_t(row) * frame->linesize[0], out.planes[0].stride);
    return out;
}

} // namespace

// Works in stages: RGBA pixels, a libheif image with its colour profile, HEVC encoding into the
// context, then writing the context out. The first checked stage that fails ends it with no value.
std::optional<QByteArray> NowAvCodecs::heic(const NowPicture& picture, double quality)
{
    // An empty picture has nothing to encode, and the upper bound keeps the int casts below from
    // overflowing.
    if (picture.width == 0 || picture.height == 0 || picture.width > 65535 || picture.height > 65535)
        return std::nullopt;
    const auto rgba = rgbaOf(picture);
    if (!rgba)
        return std::nullopt;
    const int width = int(picture.width);
    const int height = int(picture.height);

    std::unique_ptr<heif_context, Freed<heif_context, heif_context_free>> context(heif_context_alloc());
    heif_image* made = nullptr;
    if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &made).code
        != heif_error_Ok)
        return std::nullopt;
    // heif_image_release takes a pointer to const, so the deleter is built on const heif_image to
    // match its signature.
    std::unique_ptr<heif_image, Freed<const heif_image, heif_image_release>> image(made);
    if (heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8).code != heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    // libheif picks the stride, which may exceed width * 4. A row of 100 pixels copies 400 bytes
    // and leaves the padding behind it alone.
    std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    for (int row = 0; row < height; ++row)
        std::memcpy(plane + std::ptrdiff_t(row) * stride,
                    rgba->planes[0].data + std::size_t(row) * rgba->planes[0].stride, std::size_t(width) * 4);
    // sRGB: its primaries, its transfer curve, full range.
    std::unique_ptr<heif_color_profile_nclx, Freed<heif_color_profile_nclx, heif_nclx_color_profile_free>> nclx(
        heif_nclx_color_profile_alloc());
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    // The matrix describes the step from RGB to YCbCr and is independent of the primaries, so
    // BT.601 here does not contradict BT.709 above.
    nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
    nclx->full_range_flag = 1;
    // The profile belongs to the image, so it has to be set before the image is encoded.
    if (heif_image_set_nclx_color_profile(image.get(), nclx.get()).code != heif_error_Ok)
        return std::nullopt;

    heif_encoder* encoding = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoding).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_encoder, Freed<heif_encoder, heif_encoder_release>> encoder(encoding);
    // libheif's quality runs from 0 to 100. Rounding matters because 0.29 * 100 comes out just
    // below 29 in a double, and a plain cast would give 28.
    heif_encoder_set_lossy_quality(encoder.get(), int(std::lround(quality * 100)));
    // Keeps x265's log to errors. The result is not checked, so an encoder that lacks this
    // parameter still goes on.
    heif_encoder_set_parameter_string(encoder.get(), "x265:log-level", "error");
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, nullptr).code != heif_error_Ok)
        return std::nullopt;
    QByteArray bytes;
    // The first member is the version of the writer interface, the second the callback that
    // libheif calls with the data.
    heif_writer writer{1, append};
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace plivok
