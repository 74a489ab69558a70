/*
 * Opens movie and sound files through FFmpeg, whose functions are fetched late by name, and either
 * copies chosen tracks into a new container or decodes a single picture. MovieFile::open fixes the
 * demuxer and reads the stream facts, which the questions about tracks, tags and length then
 * answer without reading packets. remux and frameAt do read packets and share one read position in
 * the context, so each goes through rewind first, and two of them must not run on one object at
 * the same time. Failures come back as an empty result. The last function replaces FFmpeg's
 * dictionary insert for the whole process.
 */
#include "kit/media/helper/MovieFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "kit/media/helper/CodecSetup.h"
#include "kit/media/helper/FramePixels.h"
#include "kit/media/helper/LateLibrary.h"
#include "kit/media/helper/MovieParts.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace plivok {

using namespace MovieParts;

namespace {

// The major versions come from the headers this was built with, because the code below reads
// fields of AVStream, AVPacket and AVFrame directly, and FFmpeg keeps their layout only within one
// major version.
const LateLibraries codecs{
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)};
// These names live in plivok, so an unqualified call in this namespace finds them before FFmpeg's
// global declarations. An FFmpeg function newly used here needs its own line in this list.
PLIVOK_LATE(codecs, av_audio_fifo_free);
PLIVOK_LATE(codecs, av_codec_get_id);
PLIVOK_LATE(codecs, av_codec_get_tag2);
PLIVOK_LATE(codecs, av_dict_count);
PLIVOK_LATE(codecs, av_dict_free);
PLIVOK_LATE(codecs, av_dict_get);
PLIVOK_LATE(codecs, av_dict_set);
PLIVOK_LATE(codecs, av_display_rotation_get);
PLIVOK_LATE(codecs, av_find_best_stream);
PLIVOK_LATE(codecs, av_find_input_format);
PLIVOK_LATE(codecs, av_free);
PLIVOK_LATE(codecs, av_frame_alloc);
PLIVOK_LATE(codecs, av_frame_clone);
PLIVOK_LATE(codecs, av_frame_free);
PLIVOK_LATE(codecs, av_frame_unref);
PLIVOK_LATE(codecs, av_guess_format);
PLIVOK_LATE(codecs, av_interleaved_write_frame);
PLIVOK_LATE(codecs, av_log_set_level);
PLIVOK_LATE(codecs, av_packet_alloc);
PLIVOK_LATE(codecs, av_packet_free);
PLIVOK_LATE(codecs, av_packet_make_writable);
PLIVOK_LATE(codecs, av_packet_rescale_ts);
PLIVOK_LATE(codecs, av_packet_unref);
PLIVOK_LATE(codecs, av_read_frame);
PLIVOK_LATE(codecs, av_rescale_q);
PLIVOK_LATE(codecs, av_seek_frame);
PLIVOK_LATE(codecs, av_shrink_packet);
PLIVOK_LATE(codecs, av_stream_get_side_data);
PLIVOK_LATE(codecs, av_stream_new_side_data);
PLIVOK_LATE(codecs, av_write_trailer);
PLIVOK_LATE(codecs, avcodec_alloc_context3);
PLIVOK_LATE(codecs, avcodec_find_decoder);
PLIVOK_LATE(codecs, avcodec_free_context);
PLIVOK_LATE(codecs, avcodec_open2);
PLIVOK_LATE(codecs, avcodec_parameters_copy);
PLIVOK_LATE(codecs, avcodec_parameters_to_context);
PLIVOK_LATE(codecs, avcodec_receive_frame);
PLIVOK_LATE(codecs, avcodec_send_packet);
PLIVOK_LATE(codecs, avformat_alloc_output_context2);
PLIVOK_LATE(codecs, avformat_close_input);
PLIVOK_LATE(codecs, avformat_find_stream_info);
PLIVOK_LATE(codecs, avformat_free_context);
PLIVOK_LATE(codecs, avformat_new_stream);
PLIVOK_LATE(codecs, avformat_open_input);
PLIVOK_LATE(codecs, avformat_query_codec);
PLIVOK_LATE(codecs, avformat_seek_file);
PLIVOK_LATE(codecs, avformat_write_header);
PLIVOK_LATE(codecs, avio_closep);
PLIVOK_LATE(codecs, avio_open2);
PLIVOK_LATE(codecs, avio_seek);
PLIVOK_LATE(codecs, avio_size);
PLIVOK_LATE(codecs, swr_free);

// The extension list has a space around each word, first and last included, so that a search for a
// word with its spaces matches whole extensions only: " mp4 " is found, " mp " is not.
struct Demuxer {
    const char* extensions;
    const char* name;
};

// The containers we read, and nothing else: no playlists, no concatenation lists, no image sequences.
constexpr Demuxer allowed[] = {
    {" mov qt mp4 m4v m4a mp4a 3gp 3gpp ", "mov"},
    {" mp3 ", "mp3"},
    {" flac ", "flac"},
    {" wav wave ", "wav"},
    {" aiff aif aifc ", "aiff"},
    {" caf ", "caf"},
    {" aac adts ", "aac"},
    {" ogg oga opus ", "ogg"},
};

// A song's cover picture is a video stream to FFmpeg, marked as attached. Calling it `other` keeps
// a song with a cover from counting as a film. Subtitles and unknown streams end there too.
MovieFile::Track trackOf(const AVStream* stream)
{
    switch (stream->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) ? MovieFile::Track::other : MovieFile::Track::video;
    case AVMEDIA_TYPE_AUDIO:
        return MovieFile::Track::audio;
    case AVMEDIA_TYPE_DATA:
        return stream->codecpar->codec_tag == MKTAG('m', 'e', 'b', 'x') ? MovieFile::Track::timedMetadata
                                                                        : MovieFile::Track::other;
    default:
        return MovieFile::Track::other;
    }
}

// Must run after the codec parameters are copied, which would overwrite the aspect ratio, and
// before the header is written. The time base is only a wish: avformat_write_header may choose
// another.
void keepStreamFacts(const AVStream* in, AVStream* out)
{
    if (const AVDictionaryEntry* language = av_dict_get(in->metadata, "language", nullptr, 0))
        av_dict_set(&out->metadata, "language", language->value, 0);
    size_t size = 0;
    // The matrix belongs to the source stream, so its bytes are copied into side data that the new
    // stream owns.
    if (const uint8_t* matrix = av_stream_get_side_data(in, AV_PKT_DATA_DISPLAYMATRIX, &size); matrix && size) {
        if (uint8_t* copy = av_stream_new_side_data(out, AV_PKT_DATA_DISPLAYMATRIX, size))
            std::memcpy(copy, matrix, size);
    }
    out->disposition = in->disposition;
    out->time_base = in->time_base;
    // A container may say how a picture is drawn where its frames do not; the copy says it in both places.
    const AVRational aspect = in->sample_aspect_ratio.num ? in->sample_aspect_ratio : in->codecpar->sample_aspect_ratio;
    // A numerator of 0 means not stated: 0/1 on the stream and 16/15 in the parameters puts 16/15
    // in both places. They have to agree, since FFmpeg refuses to write a header when both are set
    // and clearly differ.
    out->sample_aspect_ratio = out->codecpar->sample_aspect_ratio = aspect;
}

/// Whether a muxer holds a codec. One that keeps no list of its codecs (MPEG-TS) cannot tell, and is tried:
/// writing fails where it cannot.
bool holds(const AVOutputFormat* format, AVCodecID codec)
{
    // RealMedia's writer lists every Real codec, yet only these sounds read back as they were written; its
    // pictures and its other sounds come out undecodable.
    if (std::strcmp(format->name, "rm") == 0)
        return codec == AV_CODEC_ID_RA_144 || codec == AV_CODEC_ID_AC3;
    // The answer is 1 for yes, 0 for no and AVERROR_PATCHWELCOME for a muxer that cannot say. The
    // last counts as yes, so canCopy may be true and remux still fail.
    const int said = avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL);
    return said == 1 || said == AVERROR_PATCHWELCOME;
}

// Gives the turn as an EXIF orientation number, the form ImageCodecs::oriented is handed in
// frameAt; 1 means upright and is also the answer when the track has no matrix.
int orientationOf(const AVStream* stream)
{
    size_t size = 0;
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    // av_display_rotation_get takes no length and expects nine 32-bit values, so anything under 36
    // bytes is not handed to it.
    if (!matrix || size < 9 * sizeof(int32_t))
        return 1;
    const double rotation = av_display_rotation_get(matrix); // counter-clockwise degrees
    // The remainder keeps the sign of the rotation, hence the added 4 below. A rotation of -90
    // gives -1, then 3, so orientation 6; 180 and -180 give 2 and -2, and both end as 2, so
    // orientation 3.
    const long turn = std::lround(rotation / 90.0) % 4;
    switch ((turn + 4) % 4) {
    case 1:
        return 8; // shown turned a quarter to the left
    case 2:
        return 3;
    case 3:
        return 6;
    default:
        return 1;
    }
}

} // namespace

namespace MovieParts {

// This closes a context opened for reading; a writing context is released by Output instead.
// FFmpeg's free functions mostly take the address of the pointer to clear it, which here clears
// only the parameter.
void Deleter::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}
void Deleter::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}
void Deleter::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}
void Deleter::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}
void Deleter::operator()(SwrContext* context) const
{
    swr_free(&context);
}
void Deleter::operator()(AVAudioFifo* fifo) const
{
    av_audio_fifo_free(fifo);
}

// Never reports failure itself: when the muxer is unknown or the file does not open, get() gives
// nullptr, and the caller must check that before anything else.
Output::Output(const std::filesystem::path& path, const char* muxer)
{
    if (avformat_alloc_output_context2(&context_, nullptr, muxer, path.c_str()) < 0 || !context_)
        return;
    context_->flags |= AVFMT_FLAG_BITEXACT; // no signature of the writing library
    if (avio_open2(&context_->pb, path.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr) < 0)
        context_->pb = nullptr;
}

// Closes the file on the paths where close() was not reached or its trailer failed; after a full
// close() `pb` is already null. avformat_free_context does not close it and accepts null. The file
// stays on disk, finished or not.
Output::~Output()
{
    if (context_ && context_->pb)
        avio_closep(&context_->pb);
    avformat_free_context(context_);
}

AVFormatContext* Output::get() const
{
    return context_ && context_->pb ? context_ : nullptr;
}

// Call once, and only after the header was written. The trailer flushes packets still held for
// interleaving, and closing flushes the last buffered bytes, so a full disk may show only here.
// Afterwards get() gives nullptr.
bool Output::close()
{
    if (av_write_trailer(context_) < 0)
        return false;
    return avio_closep(&context_->pb) >= 0;
}

// The first value of a name wins, and FFmpeg compares names without regard to case: "title" = A
// followed by "Title" = B leaves A. The temporary UTF-8 strings may go at once because the
// dictionary copies them.
void setTags(AVDictionary** into, const std::vector<std::pair<QString, QString>>& tags)
{
    for (const auto& [key, value] : tags)
        av_dict_set(into, key.toUtf8().constData(), value.toUtf8().constData(), AV_DICT_DONT_OVERWRITE);
}

// Every pass over the packets must start here. The first only sets `consumed` and reads on from
// where opening left off; later ones seek to the start time, or to 0 when none is known. With
// stream -1 the seek counts in microseconds, as start_time does.
bool rewind(AVFormatContext* context, bool& consumed)
{
    if (!std::exchange(consumed, true))
        return true;
    const int64_t start = context->start_time == AV_NOPTS_VALUE ? 0 : context->start_time;
    return avformat_seek_file(context, -1, INT64_MIN, start, start, 0) >= 0;
}

} // namespace MovieParts

// "MP4" becomes " mp4 " and finds "mov". An empty extension becomes two spaces, which no list
// contains, so it gives nullptr, as does one with its dot still on.
const char* MovieFile::demuxerFor(QStringView extension)
{
    const QString key = u' ' + extension.toString().toLower() + u' ';
    for (const Demuxer& demuxer : allowed)
        if (QString::fromLatin1(demuxer.extensions).contains(key))
            return demuxer.name;
    return nullptr;
}

std::optional<MovieFile> MovieFile::open(const std::filesystem::path& path, const char* demuxer)
{
    const AVInputFormat* format = nullptr;
    try {
        // This is the first library call for a file, so missing libraries show up here. A null
        // demuxer, as demuxerFor gives for an unknown extension, ends as no file.
        format = demuxer ? av_find_input_format(demuxer) : nullptr;
    } catch (const LibraryError&) {
        // Without the movie libraries nothing of a movie or a song can be read: it is a file whose tracks
        // do not load, as a damaged one is, never a reason to stop the helper.
        return std::nullopt;
    }
    if (!format)
        return std::nullopt;
    // This setting holds for the whole process, not only for this file.
    av_log_set_level(AV_LOG_QUIET);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", demuxer, 0);
    // Only the MOV demuxer knows this option, which governs following references to media in other
    // files. Options a demuxer does not use stay in the dictionary, so it is freed below whether
    // or not opening worked.
    av_dict_set(&options, "enable_drefs", "0", 0);
    AVFormatContext* context = nullptr;
    const int opened = avformat_open_input(&context, path.c_str(), format, &options);
    av_dict_free(&options);
    // On failure avformat_open_input has already freed the context, so there is nothing to close.
    if (opened < 0)
        return std::nullopt;
    // Taking ownership before the streams are probed lets the destructor close the context if
    // probing fails.
    MovieFile file(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return std::nullopt;
    return file;
}

MovieFile::~MovieFile()
{
    if (context_)
        avformat_close_input(&context_);
}

// The source is left with a null context, which its destructor skips; only destruction is valid
// for it then. `consumed_` moves along because it describes the read position inside the context.
MovieFile::MovieFile(MovieFile&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)), consumed_(other.consumed_)
{
}

// Entry i describes stream i, so positions here match FFmpeg's stream indexes.
std::vector<MovieFile::Track> MovieFile::tracks() const
{
    std::vector<Track> kinds;
    kinds.reserve(context_->nb_streams);
    for (unsigned i = 0; i < context_->nb_streams; ++i)
        kinds.push_back(trackOf(context_->streams[i]));
    return kinds;
}

int MovieFile::count(Track kind) const
{
    int n = 0;
    for (const Track track : tracks())
        n += track == kind;
    return n;
}

// A stated length of 0 is passed on as 0; only an unset or negative one gives none.
std::optional<int64_t> MovieFile::duration() const
{
    if (context_->duration == AV_NOPTS_VALUE || context_->duration < 0)
        return std::nullopt;
    return context_->duration;
}

namespace {

// A reader that stops with damaged data on the bytes that close a file, after its last whole packet, has
// read it all; the same error anywhere before the last few bytes leaves part of the film unread.
bool readToTheEnd(AVFormatContext* context, int read)
{
    if (read == AVERROR_EOF)
        return true;
    if (read != AVERROR_INVALIDDATA || !context->pb)
        return false;
    // In a file of 1000 bytes, an error at 990 leaves 10 and counts as the end, while one at 980
    // leaves 20 and does not. An unknown size or position counts as unread.
    constexpr int64_t closing = 16;
    const int64_t size = avio_size(context->pb);
    const int64_t at = avio_seek(context->pb, 0, SEEK_CUR);
    return size > 0 && at >= 0 && at <= size && size - at <= closing;
}

// An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and handing the previous one back
// moves on to the next. Repeated names are kept, unlike in setTags.
void addTags(const AVDictionary* dictionary, std::vector<std::pair<QString, QString>>& found)
{
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)))
        found.emplace_back(QString::fromUtf8(entry->key), QString::fromUtf8(entry->value));
}

} // namespace

std::vector<std::pair<QString, QString>> MovieFile::tags() const
{
    std::vector<std::pair<QString, QString>> found;
    addTags(context_->metadata, found);
    for (unsigned i = 0; i < context_->nb_streams; ++i)
        addTags(context_->streams[i]->metadata, found);
    return found;
}

std::vector<std::pair<QString, QString>> MovieFile::fileTags() const
{
    std::vector<std::pair<QString, QString>> found;
    addTags(context_->metadata, found);
    return found;
}

// Asks without writing anything, so the muxer may still refuse the header later. It is false when
// nothing is chosen: a film without sound cannot be copied as sound.
bool MovieFile::canCopy(const char* muxer, const std::function<bool(Track)>& take) const
{
    const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
    if (!format)
        return false;
    bool any = false;
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        const AVStream* stream = context_->streams[i];
        if (!take(trackOf(stream)))
            continue;
        if (!holds(format, stream->codecpar->codec_id))
            return false;
        any = true;
    }
    return any;
}

// Each early return leaves what was written so far in `out`, closed by Output's destructor. The
// header, the packets and the trailer must follow in that order, and a result is given only when
// all three succeeded.
std::optional<int64_t> MovieFile::remux(const std::filesystem::path& out, const char* muxer,
                                        const std::function<bool(Track)>& take,
                                        const std::vector<std::pair<QString, QString>>& keptTags) const
{
    Output output(out, muxer);
    AVFormatContext* writer = output.get();
    if (!writer)
        return std::nullopt;
    // Maps source streams to new ones, with -1 for a stream left out. Video, data and sound with
    // the data refused gives 0, -1, 1, matching the indexes avformat_new_stream hands out in turn.
    std::vector<int> mapping(context_->nb_streams, -1);
    int taken = 0;
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        const AVStream* in = context_->streams[i];
        if (!take(trackOf(in)))
            continue;
        if (!holds(writer->oformat, in->codecpar->codec_id))
            return std::nullopt;
        AVStream* stream = avformat_new_stream(writer, nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, in->codecpar) < 0
            || !CodecSetup::dropTags(*stream->codecpar))
            return std::nullopt;
        // A tag that the new container knows for another codec would mislabel the track.
        unsigned tag = 0;
        // The source's tag stays only if the new container's table gives it the same codec and has
        // a tag for that codec, or if the container has no table. A tag of 0 leaves the choice to
        // the muxer.
        if (writer->oformat->codec_tag
            && (av_codec_get_id(writer->oformat->codec_tag, in->codecpar->codec_tag) != in->codecpar->codec_id
                || !av_codec_get_tag2(writer->oformat->codec_tag, in->codecpar->codec_id, &tag)))
            stream->codecpar->codec_tag = 0;
        keepStreamFacts(in, stream);
        mapping[i] = taken++;
    }
    if (taken == 0 || !rewind(context_, consumed_))
        return std::nullopt;
    // Tags have to be set before the header, where many muxers write them.
    setTags(&writer->metadata, keptTags);
    if (avformat_write_header(writer, nullptr) < 0)
        return std::nullopt;
    Owned<AVPacket> packet(av_packet_alloc());
    int read = 0;
    int64_t written = 0;
    while ((read = av_read_frame(context_, packet.get())) >= 0) {
        const int target = mapping[size_t(packet->stream_index)];
        // The one packet is used for every read, so a packet that is not written has to release
        // its data here.
        if (target < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        // Uses the new stream's time base as it stands after the header: 90000 in units of 1/90000
        // becomes 1000 in units of 1/1000. It must come before stream_index is changed, which
        // still names the source stream here.
        av_packet_rescale_ts(packet.get(), context_->streams[packet->stream_index]->time_base,
                             writer->streams[target]->time_base);
        // The shortened block is copied back over the packet, so it must not be longer than the
        // packet, and it must own its bytes, since making the packet writable may replace the
        // buffer. A block that gives no result ends the whole copy.
        if (writer->streams[target]->codecpar->codec_id == AV_CODEC_ID_WAVPACK) {
            const auto kept = CodecSetup::wavpackWithoutHeaders(
                std::span<const uint8_t>(packet->data, size_t(std::max(packet->size, 0))));
            if (!kept || av_packet_make_writable(packet.get()) < 0)
                return std::nullopt;
            std::memcpy(packet->data, kept->data(), kept->size());
            av_shrink_packet(packet.get(), int(kept->size()));
        }
        // The bytes are changed in place at the same length. Packet data may be shared, so a
        // private copy is secured first.
        if (writer->streams[target]->codecpar->codec_id == AV_CODEC_ID_DVVIDEO) {
            if (av_packet_make_writable(packet.get()) < 0)
                return std::nullopt;
            CodecSetup::blankDvRecordingTime(std::span<uint8_t>(packet->data, size_t(std::max(packet->size, 0))));
        }
        packet->stream_index = target;
        // The byte position in the source means nothing in the new file; -1 says unknown.
        packet->pos = -1;
        // Takes over the packet's data and leaves the packet blank, so the next read needs no
        // release. The muxer may hold packets back until the trailer to put the tracks in time
        // order.
        if (av_interleaved_write_frame(writer, packet.get()) < 0)
            return std::nullopt;
        ++written;
    }
    // The loop ends on any error, not just the end of the file. Without this check a source that
    // broke off halfway would yield a short copy that looks whole.
    if (!readToTheEnd(context_, read))
        return std::nullopt;
    if (!output.close())
        return std::nullopt;
    // May be 0 when the chosen tracks held no packets, which is a finished copy and not the same
    // as none.
    return written;
}

// Seeks to a key frame at or before the moment, then decodes forward until a frame reaches it. If
// none does, the last frame decoded is used, so a time past the end gives the film's last picture.
std::optional<Pixels> MovieFile::frameAt(double seconds) const
{
    const int index = av_find_best_stream(context_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return std::nullopt;
    const AVStream* in = context_->streams[index];
    const AVCodec* codec = avcodec_find_decoder(in->codecpar->codec_id);
    if (!codec)
        return std::nullopt;
    Owned<AVCodecContext> decoder(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(decoder.get(), in->codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;
    // Puts the moment in the track's own units, to compare with frame times: 2.5 seconds is
    // 2500000 microseconds, or 225000 at a time base of 1/90000.
    const int64_t target = av_rescale_q(int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, in->time_base);
    if (!rewind(context_, consumed_))
        return std::nullopt;
    // The result is not needed: if the seek fails, decoding simply goes on from the current
    // position.
    if (seconds > 0)
        av_seek_frame(context_, index, target, AVSEEK_FLAG_BACKWARD);

    Owned<AVPacket> packet(av_packet_alloc());
    Owned<AVFrame> frame(av_frame_alloc());
    Owned<AVFrame> chosen;
    // Takes every frame the decoder has ready, keeping the newest as a fallback, and stops at the
    // first at or after the target. For 225000, frames at 219000 and 222000 are passed over and
    // 225000 is taken. A frame without a time is accepted at once. The clone holds its own
    // reference, so `frame` can be reused.
    auto drain = [&]() {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            const bool reached =
                frame->best_effort_timestamp == AV_NOPTS_VALUE || frame->best_effort_timestamp >= target;
            chosen.reset(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
            if (reached)
                return true;
        }
        return false;
    };
    bool done = false;
    while (!done && av_read_frame(context_, packet.get()) >= 0) {
        // A packet the decoder refuses is skipped, so one damaged piece does not end the search.
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            done = drain();
        av_packet_unref(packet.get());
    }
    if (!done) {
        // Decoders hold frames back to put them in order. The null packet makes them give up the
        // rest, without which a very short film might show no picture.
        avcodec_send_packet(decoder.get(), nullptr);
        drain();
    }
    if (!chosen || chosen->width <= 0 || chosen->height <= 0)
        return std::nullopt;

    const auto pixels = framePixels(*chosen);
    if (!pixels)
        return std::nullopt;
    return ImageCodecs::oriented(*pixels, orientationOf(in));
}

} // namespace plivok

namespace {

// The libraries' own insert, which ours below stands in for.
const plivok::Late<decltype(::av_dict_set)> libraryDictSet{plivok::codecs, "av_dict_set"};

} // namespace

/// Every insert into a dictionary, the demuxers' own included: the helper exports this name, and the movie
/// libraries, opened after it, take it for theirs. Each insert looks through the whole dictionary for its
/// key, and one that adds to a value of the same name copies all of it, so a file that carries tens of
/// thousands of tags in one place, or one name as many times, cost the square of their number to open. A
/// dictionary stops growing at a size, and a value joined from many at a length, that no real file's tags
/// come near; what comes after is dropped, freed as the caller's flags hand it over. The few tags a copy
/// keeps are the first of their names, so a real file's copy keeps what it did.
extern "C" __attribute__((visibility("default"))) int av_dict_set(AVDictionary** into, const char* key,
                                                                  const char* value, int flags)
{
    constexpr int mostEntries = 2048;
    constexpr size_t longestJoined = 4096;
    bool drop = false;
    // A null `*into` is a dictionary not yet begun, and a null value removes a key. Both go
    // straight to the library, so removal works in a full dictionary too.
    if (into && *into && key && value) {
        // The 2048th entry is still let in; after that every insert is dropped, even one that
        // would replace a name already held.
        drop = plivok::av_dict_count(*into) >= mostEntries;
        if (!drop && (flags & AV_DICT_APPEND)) {
            // Looks up with the caller's flags, so it finds the entry the library would add to.
            // strnlen stops at 4096, which keeps the check short. A value of 4095 may still grow
            // once, by any length.
            const AVDictionaryEntry* held = plivok::av_dict_get(*into, key, nullptr, flags);
            drop = held && held->value && strnlen(held->value, longestJoined) == longestJoined;
        }
    }
    if (drop) {
        // With these flags the caller has given the string away and will not free it, so a dropped
        // insert must.
        if (flags & AV_DICT_DONT_STRDUP_KEY)
            plivok::av_free(const_cast<char*>(key));
        if (flags & AV_DICT_DONT_STRDUP_VAL)
            plivok::av_free(const_cast<char*>(value));
        // Reports success, so a demuxer goes on reading the file instead of giving up over its
        // tags.
        return 0;
    }
    // Goes through the fetched pointer, because the plain global name is this very function and
    // would call itself without end.
    return libraryDictSet(into, key, value, flags);
}
