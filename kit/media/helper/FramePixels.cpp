/*
 * Changes a decoded frame's pixel format to packed RGBA at unchanged size, giving an empty result
 * when the frame has no area, no scaler can be made or rows are missing.
 */
#include "kit/media/helper/FramePixels.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "kit/media/helper/LateLibrary.h"

#include <memory>

namespace plivok {

namespace {

// The names carry the major versions of the headers compiled against, so the declared signatures
// match the library.
const LateLibraries scaling{"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                            "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)};
PLIVOK_LATE(scaling, sws_freeContext);
PLIVOK_LATE(scaling, sws_getContext);
PLIVOK_LATE(scaling, sws_scale);

struct Deleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

} // namespace

std::optional<Pixels> framePixels(const AVFrame& frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    const std::unique_ptr<SwsContext, Deleter> scaler(
        sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width, frame.height,
                       AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return std::nullopt;
    Pixels pixels;
    pixels.width = frame.width;
    pixels.height = frame.height;
    // Widened before multiplying: 40000 by 20000 pixels need 3,200,000,000 bytes, more than a
    // 32-bit int holds.
    pixels.rgba.resize(qsizetype(pixels.width) * pixels.height * 4);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels.rgba.data()), nullptr, nullptr, nullptr};
    const int strides[4] = {pixels.width * 4, 0, 0, 0};
    // Fewer rows than the height would leave part of the buffer unconverted.
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) != frame.height)
        return std::nullopt;
    return pixels;
}

} // namespace plivok
