#include "kit/media/helper/MovieFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include "kit/media/helper/LateLibrary.h"
#include "kit/media/helper/MovieParts.h"

#include <algorithm>

namespace plivok {

using namespace MovieParts;

namespace {

const LateLibraries codecs{"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                           "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                           "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                           "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)};
PLIVOK_LATE(codecs, av_audio_fifo_alloc);
PLIVOK_LATE(codecs, av_audio_fifo_read);
PLIVOK_LATE(codecs, av_audio_fifo_size);
PLIVOK_LATE(codecs, av_audio_fifo_write);
PLIVOK_LATE(codecs, av_channel_layout_copy);
PLIVOK_LATE(codecs, av_channel_layout_default);
PLIVOK_LATE(codecs, av_dict_get);
PLIVOK_LATE(codecs, av_dict_set);
PLIVOK_LATE(codecs, av_find_best_stream);
PLIVOK_LATE(codecs, av_frame_alloc);
PLIVOK_LATE(codecs, av_frame_get_buffer);
PLIVOK_LATE(codecs, av_frame_unref);
PLIVOK_LATE(codecs, av_freep);
PLIVOK_LATE(codecs, av_interleaved_write_frame);
PLIVOK_LATE(codecs, av_packet_alloc);
PLIVOK_LATE(codecs, av_packet_rescale_ts);
PLIVOK_LATE(codecs, av_packet_unref);
PLIVOK_LATE(codecs, av_read_frame);
PLIVOK_LATE(codecs, av_samples_alloc_array_and_samples);
PLIVOK_LATE(codecs, avcodec_alloc_context3);
PLIVOK_LATE(codecs, avcodec_find_decoder);
PLIVOK_LATE(codecs, avcodec_find_encoder);
PLIVOK_LATE(codecs, avcodec_open2);
PLIVOK_LATE(codecs, avcodec_parameters_from_context);
PLIVOK_LATE(codecs, avcodec_parameters_to_context);
PLIVOK_LATE(codecs, avcodec_receive_frame);
PLIVOK_LATE(codecs, avcodec_receive_packet);
PLIVOK_LATE(codecs, avcodec_send_frame);
PLIVOK_LATE(codecs, avcodec_send_packet);
PLIVOK_LATE(codecs, avformat_new_stream);
PLIVOK_LATE(codecs, avformat_write_header);
PLIVOK_LATE(codecs, swr_alloc_set_opts2);
PLIVOK_LATE(codecs, swr_convert);
PLIVOK_LATE(codecs, swr_free);
PLIVOK_LATE(codecs, swr_get_out_samples);
PLIVOK_LATE(codecs, swr_init);

/// The sound's own sample rate where the encoder takes it, else the highest it takes up to 48 kHz: a DSD
/// sound decodes at several times the rates that AAC knows.
int rateFor(const AVCodec& encoder, int rate)
{
    if (rate <= 0)
        return 44100;
    const int* rates = encoder.supported_samplerates;
    if (!rates)
        return rate;
    int best = 0;
    for (const int* r = rates; *r; ++r) {
        if (*r == rate)
            return rate;
        if (*r <= std::min(rate, 48000))
            best = std::max(best, *r);
    }
    return best > 0 ? best : rates[0];
}

} // namespace

bool MovieFile::reencodeAudio(const std::filesystem::path& out,
                              const std::vector<std::pair<QString, QString>>& keptTags) const
{
    const int index = av_find_best_stream(context_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return false;
    const AVStream* in = context_->streams[index];
    if (!rewind(context_, consumed_))
        return false;
    const AVCodec* decoderCodec = avcodec_find_decoder(in->codecpar->codec_id);
    const AVCodec* encoderCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!decoderCodec || !encoderCodec)
        return false;
    Owned<AVCodecContext> decoder(avcodec_alloc_context3(decoderCodec));
    if (avcodec_parameters_to_context(decoder.get(), in->codecpar) < 0
        || avcodec_open2(decoder.get(), decoderCodec, nullptr) < 0)
        return false;

    Output output(out, "ipod");
    AVFormatContext* writer = output.get();
    if (!writer)
        return false;
    Owned<AVCodecContext> encoder(avcodec_alloc_context3(encoderCodec));
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = rateFor(*encoderCodec, decoder->sample_rate);
    if (av_channel_layout_copy(&encoder->ch_layout, &decoder->ch_layout) < 0 || encoder->ch_layout.nb_channels < 1)
        av_channel_layout_default(&encoder->ch_layout, 2);
    encoder->bit_rate = int64_t{64000} * std::min(encoder->ch_layout.nb_channels, 2);
    encoder->time_base = {1, encoder->sample_rate};
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(encoder.get(), encoderCodec, nullptr) < 0)
        return false;
    AVStream* stream = avformat_new_stream(writer, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0)
        return false;
    stream->time_base = encoder->time_base;
    if (const AVDictionaryEntry* language = av_dict_get(in->metadata, "language", nullptr, 0))
        av_dict_set(&stream->metadata, "language", language->value, 0);
    setTags(&writer->metadata, keptTags);
    if (avformat_write_header(writer, nullptr) < 0)
        return false;

    SwrContext* rawResampler = nullptr;
    if (swr_alloc_set_opts2(&rawResampler, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                            &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0, nullptr)
            < 0
        || swr_init(rawResampler) < 0) {
        swr_free(&rawResampler);
        return false;
    }
    Owned<SwrContext> resampler(rawResampler);
    Owned<AVAudioFifo> fifo(av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, 4096));
    Owned<AVPacket> packet(av_packet_alloc());
    Owned<AVFrame> decoded(av_frame_alloc());
    int64_t written = 0;

    auto drainEncoder = [&]() -> bool {
        for (;;) {
            const int got = avcodec_receive_packet(encoder.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = 0;
            if (av_interleaved_write_frame(writer, packet.get()) < 0)
                return false;
        }
    };
    auto encodeFrom = [&](bool flush) -> bool {
        const int size = encoder->frame_size > 0 ? encoder->frame_size : 1024;
        while (av_audio_fifo_size(fifo.get()) >= size || (flush && av_audio_fifo_size(fifo.get()) > 0)) {
            Owned<AVFrame> frame(av_frame_alloc());
            frame->nb_samples = std::min(size, av_audio_fifo_size(fifo.get()));
            frame->format = encoder->sample_fmt;
            frame->sample_rate = encoder->sample_rate;
            if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0
                || av_frame_get_buffer(frame.get(), 0) < 0)
                return false;
            if (av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->data), frame->nb_samples)
                < frame->nb_samples)
                return false;
            frame->pts = written;
            written += frame->nb_samples;
            if (avcodec_send_frame(encoder.get(), frame.get()) < 0 || !drainEncoder())
                return false;
        }
        return true;
    };
    auto takeDecoded = [&](const AVFrame* frame) -> bool {
        const int room = swr_get_out_samples(resampler.get(), frame ? frame->nb_samples : 0);
        if (room <= 0)
            return true;
        uint8_t** buffer = nullptr;
        if (av_samples_alloc_array_and_samples(&buffer, nullptr, encoder->ch_layout.nb_channels, room,
                                               encoder->sample_fmt, 0)
            < 0)
            return false;
        const int made = swr_convert(resampler.get(), buffer, room,
                                     frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                     frame ? frame->nb_samples : 0);
        const bool ok = made >= 0 && av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(buffer), made) >= made;
        av_freep(static_cast<void*>(&buffer[0]));
        av_freep(static_cast<void*>(&buffer));
        return ok && encodeFrom(false);
    };
    auto drainDecoder = [&]() -> bool {
        for (;;) {
            const int got = avcodec_receive_frame(decoder.get(), decoded.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0 || !takeDecoded(decoded.get()))
                return false;
            av_frame_unref(decoded.get());
        }
    };

    int read = 0;
    while ((read = av_read_frame(context_, packet.get())) >= 0) {
        const bool ours = packet->stream_index == index;
        const bool sent = !ours || avcodec_send_packet(decoder.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (!sent || (ours && !drainDecoder()))
            return false;
    }
    if (read != AVERROR_EOF || avcodec_send_packet(decoder.get(), nullptr) < 0 || !drainDecoder()
        || !takeDecoded(nullptr) || !encodeFrom(true) || avcodec_send_frame(encoder.get(), nullptr) < 0
        || !drainEncoder())
        return false;
    return written > 0 && output.close();
}

} // namespace plivok
