// QuickTime movies through libavformat's mov muxer, the compressed frames copied as they are.

#include "kit/phone/NowExport.h"
#include "kit/phone/codecs/AvPictures.h"
#include "kit/phone/codecs/NowAvCodecs.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>

namespace plivok {

namespace {

// Owns the format context and the file opened on it. The calls go in order: addInput, start,
// startSession, append for the frames, finish.
class MovWriter : public NowMovieWriter {
public:
    explicit MovWriter(AVFormatContext* context) : context_(context) {}
    // After finish has closed the file pb is null, so this closes it just for a writer dropped
    // early. Freeing the context does not close the file, hence the order.
    ~MovWriter() override
    {
        if (context_->pb)
            avio_closep(&context_->pb);
        avformat_free_context(context_);
    }

    bool addInput(const NowFormat& format) override
    {
        // One stream per movie, so a second call is refused. The size bound keeps extradata_size,
        // with padding added, within int.
        if (stream_ || format.parameterSets.size() > std::size_t(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
            return false;
        stream_ = avformat_new_stream(context_, nullptr);
        if (!stream_)
            return false;
        AVCodecParameters* parameters = stream_->codecpar;
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = AV_CODEC_ID_HEVC;
        // hvc1 marks HEVC whose parameter sets sit in the sample description, which the muxer
        // fills from the extradata below.
        parameters->codec_tag = MKTAG('h', 'v', 'c', '1');
        parameters->width = format.width;
        parameters->height = format.height;
        // FFmpeg wants zeroed padding behind extradata because its readers may run past the end.
        // The buffer belongs to codecpar and is freed with the stream.
        parameters->extradata =
            static_cast<std::uint8_t*>(av_mallocz(format.parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!parameters->extradata)
            return false;
        std::memcpy(parameters->extradata, format.parameterSets.data(), format.parameterSets.size());
        parameters->extradata_size = int(format.parameterSets.size());
        stream_->time_base = {1, int(nowTimescale)};
        return true;
    }

    bool start() override { return stream_ && said(avformat_write_header(context_, nullptr)); }

    // The tick that becomes time 0: with an origin of 600, a frame at 660 gets the timestamp 60.
    // It has to be set before frames are written.
    void startSession(std::int64_t ticks) override { origin_ = ticks; }

    // Each frame waits for the next, which tells how long it is shown.
    bool append(const NowSample& sample) override
    {
        // With frames at 0, 20 and 50, the second append writes the first frame with duration 20,
        // the third writes the second with 30, and finish(90) writes the last with 40. If a write
        // fails, the held frame stays and the new one is not taken.
        if (held_ && !write(*held_, sample.ticks - held_->ticks))
            return false;
        held_ = sample;
        return true;
    }

    bool finish(std::int64_t endTicks) override
    {
        if (held_ && !write(*held_, endTicks - held_->ticks))
            return false;
        held_.reset();
        // The trailer needs the file still open, since the muxer writes the movie's index there.
        // Closing comes last, can itself report a write error, and sets pb to null for the
        // destructor.
        if (!said(av_write_trailer(context_)))
            return false;
        return said(avio_closep(&context_->pb));
    }

    QString error() const override { return error_; }

private:
    // Turns an FFmpeg status into success or failure and keeps the words for error(). Negative
    // means failure.
    bool said(int status)
    {
        if (status >= 0)
            return true;
        error_ = av::errorText(status);
        return false;
    }

    // Copies the compressed bytes into the reused packet. pts and dts get the same value, so
    // samples must come in display order, without reordered frames.
    bool write(const NowSample& sample, std::int64_t duration)
    {
        if (sample.data.size() > std::size_t(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
            return false;
        if (!said(av_new_packet(packet_.get(), int(sample.data.size()))))
            return false;
        std::memcpy(packet_->data, sample.data.data(), sample.data.size());
        // Frames before the session's start come out before 0, where the movie's edit hides them.
        packet_->pts = packet_->dts = sample.ticks - origin_;
        packet_->duration = duration;
        packet_->stream_index = stream_->index;
        packet_->time_base = {1, int(nowTimescale)};
        if (sample.isKey)
            packet_->flags |= AV_PKT_FLAG_KEY;
        // av_write_frame leaves the packet with its caller, so it is unreferenced before the
        // status is looked at. pb->error also catches file errors that the muxer did not return.
        const int status = av_write_frame(context_, packet_.get());
        av_packet_unref(packet_.get());
        return said(status) && said(context_->pb->error);
    }

    AVFormatContext* context_;
    AVStream* stream_ = nullptr;
    av::Packet packet_{av_packet_alloc()};
    std::optional<NowSample> held_;
    std::int64_t origin_ = 0;
    QString error_;
};

} // namespace

std::unique_ptr<NowMovieWriter> NowAvCodecs::movie(const std::filesystem::path& file)
{
    AVFormatContext* context = nullptr;
    int status =
        avformat_alloc_output_context2(&context, av_guess_format("mov", nullptr, nullptr), nullptr, file.c_str());
    if (status < 0 || !context)
        throw NowExportFailure{NowExportFailure::Case::writer, av::errorText(status)};
    // The writer takes the context before the file is opened, so the throw below still frees it.
    auto writer = std::make_unique<MovWriter>(context);
    status = avio_open(&context->pb, file.c_str(), AVIO_FLAG_WRITE);
    if (status < 0)
        throw NowExportFailure{NowExportFailure::Case::writer, av::errorText(status)};
    return writer;
}

} // namespace plivok
