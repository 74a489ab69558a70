// libavcodec's HEVC decoder, one thread, with libswscale for the pixel format and size.

#include "kit/phone/codecs/AvPictures.h"
#include "kit/phone/codecs/NowAvCodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>

namespace plivok {

namespace {

// Takes one sample in and gives at most one frame out per decode() call. The packet and the frame
// are members reused by each call, so calls must not overlap. Failures come back as a negative
// libav status without a picture.
class AvDecoder : public NowFrameDecoder {
public:
    AvDecoder(av::Context context, NowDecoderSetup setup) : context_(std::move(context)), setup_(std::move(setup)) {}

    NowDecoded decode(const NowSample& sample, bool show) override
    {
        // av_new_packet takes an int and adds the padding to it, so a larger size would overflow.
        if (sample.data.size() > std::size_t(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
            return {AVERROR(EINVAL), std::nullopt};
        int status = av_new_packet(packet_.get(), int(sample.data.size()));
        if (status < 0)
            return {status, std::nullopt};
        std::memcpy(packet_->data, sample.data.data(), sample.data.size());
        packet_->pts = packet_->dts = sample.ticks;
        if (sample.isKey)
            packet_->flags |= AV_PKT_FLAG_KEY;
        status = avcodec_send_packet(context_.get(), packet_.get());
        // avcodec_send_packet keeps a reference of its own if it needs the data, so the packet is
        // released on success and failure alike.
        av_packet_unref(packet_.get());
        if (status < 0)
            return {status, std::nullopt};
        // Nothing is reordered, so each frame comes out as soon as it went in.
        status = avcodec_receive_frame(context_.get(), frame_.get());
        if (status < 0)
            return {status, std::nullopt};
        NowDecoded decoded;
        // libavcodec can return a damaged frame with a success status; it is reported as an error
        // instead of being shown.
        if (frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT) != 0)
            decoded.status = AVERROR_INVALIDDATA;
        else if (show)
            decoded.picture = scaler_.picture(*frame_, setup_.pixelFormat, setup_.width.value_or(frame_->width),
                                              setup_.height.value_or(frame_->height));
        av_frame_unref(frame_.get());
        // A status of 0 with show set therefore implies a picture; without show, 0 comes with
        // none.
        if (show && !decoded.picture && decoded.status == 0)
            decoded.status = AVERROR(EINVAL);
        return decoded;
    }

private:
    av::Context context_;
    NowDecoderSetup setup_;
    av::Packet packet_{av_packet_alloc()};
    av::Frame frame_{av_frame_alloc()};
    av::Scaler scaler_;
};

} // namespace

std::unique_ptr<NowFrameDecoder> NowAvCodecs::decoder(const NowDecoderSetup& setup)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_HEVC);
    if (!codec || !setup.format || setup.format->parameterSets.empty()
        || setup.format->parameterSets.size() > std::size_t(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
        return nullptr;
    av::Context context(avcodec_alloc_context3(codec));
    const auto& sets = setup.format->parameterSets;
    // Allocated with libav's allocator because the context frees it as its own, with zeroed
    // padding because bitstream readers may read past the end.
    context->extradata = static_cast<std::uint8_t*>(av_mallocz(sets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata)
        return nullptr;
    std::memcpy(context->extradata, sets.data(), sets.size());
    context->extradata_size = int(sets.size());
    context->width = setup.format->width;
    context->height = setup.format->height;
    // Frame threading would hold frames back, and decode() expects each one right after its
    // packet.
    context->thread_count = 1;
    context->pkt_timebase = {1, int(nowTimescale)};
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return std::make_unique<AvDecoder>(std::move(context), setup);
}

} // namespace plivok
