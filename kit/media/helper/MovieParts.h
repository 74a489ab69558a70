#pragma once

#include <QString>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

struct AVAudioFifo;
struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

/// What the files that read and write movies share among themselves.
namespace plivok::MovieParts {

struct Deleter {
    void operator()(AVFormatContext* context) const;
    void operator()(AVCodecContext* context) const;
    void operator()(AVPacket* packet) const;
    void operator()(AVFrame* frame) const;
    void operator()(SwrContext* context) const;
    void operator()(AVAudioFifo* fifo) const;
};
template <class T>
using Owned = std::unique_ptr<T, Deleter>;

/// An output file being written; closed and freed on every path.
class Output {
public:
    Output(const std::filesystem::path& path, const char* muxer);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    /// None when the file could not be made.
    [[nodiscard]] AVFormatContext* get() const;
    /// Writes the trailer and closes the file; false when either fails.
    [[nodiscard]] bool close();

private:
    AVFormatContext* context_ = nullptr;
};

void setTags(AVDictionary** into, const std::vector<std::pair<QString, QString>>& tags);

/// Back to the first packet, so that one opened file can be read more than once. A file not read yet
/// is left alone: a seek would skip the packets before time zero, such as a sound's priming.
[[nodiscard]] bool rewind(AVFormatContext* context, bool& consumed);

} // namespace plivok::MovieParts
