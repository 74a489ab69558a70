#include "kit/media/helper/MovieFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include "kit/media/helper/FilmContainers.h"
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
PLIVOK_LATE(codecs, avio_size);
PLIVOK_LATE(codecs, swr_alloc_set_opts2);
PLIVOK_LATE(codecs, swr_convert);
PLIVOK_LATE(codecs, swr_free);
PLIVOK_LATE(codecs, swr_get_out_samples);
PLIVOK_LATE(codecs, swr_init);

/// The sound's own sample rate where the encoder takes it, else the lowest it takes above it up to 48 kHz,
/// so that nothing is lost and a low rate does not swell. A DSD sound, which decodes at several times the
/// rates that AAC knows, comes down to the highest it takes up to 48 kHz.
int rateFor(const AVCodec& encoder, int rate)
{
    if (rate <= 0)
        return 44100;
    const int* rates = encoder.supported_samplerates;
    if (!rates)
        return rate;
    int above = 0;
    int below = 0;
    for (const int* r = rates; *r; ++r) {
        if (*r == rate)
            return rate;
        if (*r > rate && *r <= 48000 && (above == 0 || *r < above))
            above = *r;
        if (*r < rate && *r <= 48000)
            below = std::max(below, *r);
    }
    if (above > 0)
        return above;
    return below > 0 ? below : rates[0];
}

/// The fewest bytes a second of honestly recorded sound takes in its file: 2 kbit/s. Speech coders made
/// for long recordings go down to about that, and music or a lecture in any common coding takes several
/// times more. A sound of less than that for each second plays far longer than its bytes were ever
/// recorded for (a one-bit stream at a rate of a few hundred hertz, a sound file's length field made up),
/// and coding it anew would hold the helper for minutes over a small file.
constexpr int64_t fewestBytesPerSecond = 2000 / 8;

/// Whether a sound of `length` microseconds is more than `fileSize` bytes could hold: beyond the longest
/// that a score may play, and beyond what the file's bytes hold at the lowest honest rate.
bool tooLongFor(int64_t length, int64_t fileSize)
{
    return length > FilmContainers::longestScore && length / 1'000'000 * fewestBytesPerSecond > fileSize;
}

} // namespace

MovieFile::Coded MovieFile::reencodeAudio(const std::filesystem::path& out,
                                          const std::vector<std::pair<QString, QString>>& keptTags) const
{
    const int index = av_find_best_stream(context_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return Coded::failed;
    const AVStream* in = context_->streams[index];
    const int64_t fileSize = context_->pb ? std::max<int64_t>(avio_size(context_->pb), 0) : 0;
    if (const auto length = duration(); length && tooLongFor(*length, fileSize))
        return Coded::tooLarge;
    if (!rewind(context_, consumed_))
        return Coded::failed;
    const AVCodec* decoderCodec = avcodec_find_decoder(in->codecpar->codec_id);
    const AVCodec* encoderCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!decoderCodec || !encoderCodec)
        return Coded::failed;
    Owned<AVCodecContext> decoder(avcodec_alloc_context3(decoderCodec));
    if (avcodec_parameters_to_context(decoder.get(), in->codecpar) < 0
        || avcodec_open2(decoder.get(), decoderCodec, nullptr) < 0)
        return Coded::failed;

    Output output(out, "ipod");
    AVFormatContext* writer = output.get();
    if (!writer)
        return Coded::failed;
    Owned<AVCodecContext> encoder(avcodec_alloc_context3(encoderCodec));
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = rateFor(*encoderCodec, decoder->sample_rate);
    if (av_channel_layout_copy(&encoder->ch_layout, &decoder->ch_layout) < 0 || encoder->ch_layout.nb_channels < 1)
        av_channel_layout_default(&encoder->ch_layout, 2);
    else if (encoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        // Some readers count the channels without naming them; the encoder wants them named.
        av_channel_layout_default(&encoder->ch_layout, encoder->ch_layout.nb_channels);
    encoder->bit_rate = int64_t{64000} * std::min(encoder->ch_layout.nb_channels, 2);
    encoder->time_base = {1, encoder->sample_rate};
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(encoder.get(), encoderCodec, nullptr) < 0)
        return Coded::failed;
    AVStream* stream = avformat_new_stream(writer, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0)
        return Coded::failed;
    stream->time_base = encoder->time_base;
    if (const AVDictionaryEntry* language = av_dict_get(in->metadata, "language", nullptr, 0))
        av_dict_set(&stream->metadata, "language", language->value, 0);
    setTags(&writer->metadata, keptTags);
    if (avformat_write_header(writer, nullptr) < 0)
        return Coded::failed;

    SwrContext* rawResampler = nullptr;
    if (swr_alloc_set_opts2(&rawResampler, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                            &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0, nullptr)
            < 0
        || swr_init(rawResampler) < 0) {
        swr_free(&rawResampler);
        return Coded::failed;
    }
    Owned<SwrContext> resampler(rawResampler);
    Owned<AVAudioFifo> fifo(av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, 4096));
    Owned<AVPacket> packet(av_packet_alloc());
    Owned<AVFrame> decoded(av_frame_alloc());
    int64_t written = 0;
    int64_t decodedSamples = 0;
    // The bytes of the sound read so far: a sound that plays longer than they could honestly hold is refused
    // as soon as it does, not only once it outplays the whole file.
    int64_t soundBytes = 0;
    bool tooLarge = false; // more sound than the file's bytes could hold, or more than memory takes at once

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
        // A length field may lie: what decodes is measured too, before it is resampled and coded.
        if (frame && decoder->sample_rate > 0) {
            decodedSamples += frame->nb_samples;
            if (tooLongFor(decodedSamples * 1'000'000 / decoder->sample_rate, std::min(fileSize, soundBytes))) {
                tooLarge = true;
                return false;
            }
        }
        const int room = swr_get_out_samples(resampler.get(), frame ? frame->nb_samples : 0);
        if (room <= 0)
            return true;
        uint8_t** buffer = nullptr;
        if (const int made = av_samples_alloc_array_and_samples(&buffer, nullptr, encoder->ch_layout.nb_channels, room,
                                                                encoder->sample_fmt, 0);
            made < 0) {
            tooLarge = made == AVERROR(ENOMEM);
            return false;
        }
        const int made = swr_convert(resampler.get(), buffer, room,
                                     frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                     frame ? frame->nb_samples : 0);
        const int kept = made < 0 ? made : av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(buffer), made);
        tooLarge = kept == AVERROR(ENOMEM);
        const bool ok = made >= 0 && kept >= made;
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
        if (ours)
            soundBytes += packet->size;
        const bool sent = !ours || avcodec_send_packet(decoder.get(), packet.get()) >= 0;
        av_packet_unref(packet.get());
        if (!sent || (ours && !drainDecoder()))
            return tooLarge ? Coded::tooLarge : Coded::failed;
    }
    if (read != AVERROR_EOF || avcodec_send_packet(decoder.get(), nullptr) < 0 || !drainDecoder()
        || !takeDecoded(nullptr) || !encodeFrom(true) || avcodec_send_frame(encoder.get(), nullptr) < 0
        || !drainEncoder())
        return tooLarge ? Coded::tooLarge : Coded::failed;
    return written > 0 && output.close() ? Coded::written : Coded::failed;
}

} // namespace plivok
