/*
 * Moves pictures between NowPicture and FFmpeg's AVFrame, converting pixel format and size through
 * libswscale on the way. Both directions allocate the target first, gather plane pointers and
 * strides into four-entry arrays and end in scale(), which writes into that memory. The conversion
 * context stays in the Scaler between calls and may be replaced by a call, so one Scaler must not
 * serve two threads at once.
 */
#include "kit/phone/codecs/AvPictures.h"

extern "C" {
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

#include <climits>

namespace plivok::av {

QString errorText(int code)
{
    // av_strerror writes a generic text for a code it does not know, so its result can be ignored.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

AVPixelFormat pixelFormatOf(NowPicture::Format format)
{
    switch (format) {
    case NowPicture::Format::i420:
        return AV_PIX_FMT_YUV420P;
    case NowPicture::Format::nv12:
        return AV_PIX_FMT_NV12;
    case NowPicture::Format::rgba:
        return AV_PIX_FMT_RGBA;
    }
    return AV_PIX_FMT_NONE;
}

Scaler::~Scaler()
{
    sws_freeContext(context_);
}

bool Scaler::scale(const std::uint8_t* const source[], const int sourceStrides[], AVPixelFormat from, int width,
                   int height, std::uint8_t* const target[], const int targetStrides[], AVPixelFormat to,
                   int targetWidth, int targetHeight)
{
    // Returns the same context while sizes and formats match, otherwise frees it and makes
    // another. The old pointer may be dead after this call, so the result replaces it even when
    // null.
    context_ = sws_getCachedContext(context_, width, height, from, targetWidth, targetHeight, to, SWS_BILINEAR, nullptr,
                                    nullptr, nullptr);
    if (!context_)
        return false;
    // sws_scale returns the number of rows written, so a negative error and a short output both
    // count as failure.
    return sws_scale(context_, source, sourceStrides, 0, height, target, targetStrides) == targetHeight;
}

std::optional<NowPicture> Scaler::picture(const AVFrame& frame, NowPicture::Format format, int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    NowPicture out = NowPicture::blank(format, std::size_t(width), std::size_t(height));
    // Planes the format does not have stay null with stride 0.
    std::uint8_t* target[4] = {};
    int strides[4] = {};
    for (int i = 0; i < NowPicture::planeCount(format); ++i) {
        target[i] = out.planes[std::size_t(i)].data;
        strides[i] = int(out.planes[std::size_t(i)].stride);
    }
    if (!scale(frame.data, frame.linesize, AVPixelFormat(frame.format), frame.width, frame.height, target, strides,
               pixelFormatOf(format), width, height))
        return std::nullopt;
    return out;
}

Frame Scaler::frame(const NowPicture& picture, AVPixelFormat format)
{
    // AVFrame holds its sizes as int, so larger ones are refused before the casts.
    if (picture.width > INT_MAX || picture.height > INT_MAX)
        return nullptr;
    Frame out(av_frame_alloc());
    out->format = format;
    out->width = int(picture.width);
    out->height = int(picture.height);
    // Alignment 0 lets FFmpeg choose the row padding, so linesize may be more than the pixels of a
    // row need.
    if (av_frame_get_buffer(out.get(), 0) < 0)
        return nullptr;
    const std::uint8_t* source[4] = {};
    int strides[4] = {};
    for (int i = 0; i < NowPicture::planeCount(picture.format); ++i) {
        if (picture.planes[std::size_t(i)].stride > INT_MAX)
            return nullptr;
        source[i] = picture.planes[std::size_t(i)].data;
        strides[i] = int(picture.planes[std::size_t(i)].stride);
    }
    if (!scale(source, strides, pixelFormatOf(picture.format), out->width, out->height, out->data, out->linesize,
               format, out->width, out->height))
        return nullptr;
    return out;
}

} // namespace plivok::av
