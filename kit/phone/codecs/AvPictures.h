#pragma once

#include "kit/phone/NowPicture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <QString>

#include <memory>

struct SwsContext;

namespace plivok::av {

/// FFmpeg's words for an error code.
[[nodiscard]] QString errorText(int code);

[[nodiscard]] AVPixelFormat pixelFormatOf(NowPicture::Format format);

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;
struct ContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using Context = std::unique_ptr<AVCodecContext, ContextFree>;

/// Converts and scales pictures, keeping its scaler from one call to the next while the sizes stay.
class Scaler {
public:
    Scaler() = default;
    ~Scaler();
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;

    /// The frame's pixels as a new picture of the format and size; nothing when they cannot be converted.
    [[nodiscard]] std::optional<NowPicture> picture(const AVFrame& frame, NowPicture::Format format, int width,
                                                    int height);
    /// The picture as a new frame of the pixel format, same size; null when it cannot be converted.
    [[nodiscard]] Frame frame(const NowPicture& picture, AVPixelFormat format);

private:
    bool scale(const std::uint8_t* const source[], const int sourceStrides[], AVPixelFormat from, int width, int height,
               std::uint8_t* const target[], const int targetStrides[], AVPixelFormat to, int targetWidth,
               int targetHeight);

    SwsContext* context_ = nullptr;
};

} // namespace plivok::av
