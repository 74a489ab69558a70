#pragma once

#include "kit/media/helper/ImageFile.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct AVFormatContext;
struct AVStream;

namespace plivok {

/// A movie or sound file opened for reading through FFmpeg. Only the one demuxer that the caller names
/// reads it, and only through the plain file protocol, so that no playlist, reference or network
/// address inside the file can make it open anything else.
class MovieFile {
public:
    enum class Track { video, audio, timedMetadata, other };

    /// None when that demuxer cannot read the file. `demuxer` is one of `demuxers`.
    [[nodiscard]] static std::optional<MovieFile> open(const std::filesystem::path& path, const char* demuxer);
    /// The demuxer that reads files with this extension (lower case), or nullptr.
    [[nodiscard]] static const char* demuxerFor(QStringView extension);

    ~MovieFile();
    MovieFile(MovieFile&& other) noexcept;
    MovieFile& operator=(MovieFile&&) = delete;

    [[nodiscard]] std::vector<Track> tracks() const;
    [[nodiscard]] int count(Track kind) const;
    /// The whole length in microseconds, or none when the container does not say.
    [[nodiscard]] std::optional<int64_t> duration() const;
    /// Every tag of the file and of each track, in file order, keys as FFmpeg names them.
    [[nodiscard]] std::vector<std::pair<QString, QString>> tags() const;
    /// The tags of the whole file alone.
    [[nodiscard]] std::vector<std::pair<QString, QString>> fileTags() const;

    /// True when `muxer` can hold every chosen track as it is.
    [[nodiscard]] bool canCopy(const char* muxer, const std::function<bool(Track)>& take) const;

    /// Copies the chosen tracks packet for packet into a new file of `muxer`, with none of the source's
    /// tags but `keptTags`, its display matrices and languages, and no writer's signature. Gives how many
    /// packets it wrote, or none when the muxer cannot take them; the caller removes `out`.
    [[nodiscard]] std::optional<int64_t> remux(const std::filesystem::path& out, const char* muxer,
                                               const std::function<bool(Track)>& take,
                                               const std::vector<std::pair<QString, QString>>& keptTags) const;
    /// How coding a sound anew ended.
    enum class Coded {
        written,
        failed,
        /// It plays far longer than the file's bytes could hold, or a piece of it needs more memory than
        /// there is: nothing was written to the end.
        tooLarge,
    };
    /// Decodes the sound and encodes it anew as AAC in an M4A file, with the given tags, at its own sample
    /// rate where AAC has it.
    [[nodiscard]] Coded reencodeAudio(const std::filesystem::path& out,
                                      const std::vector<std::pair<QString, QString>>& keptTags) const;
    /// The video frame shown at `seconds` (the first one when that cannot be reached), turned as the
    /// track's display matrix says.
    [[nodiscard]] std::optional<Pixels> frameAt(double seconds) const;

private:
    explicit MovieFile(AVFormatContext* context) : context_(context) {}
    AVFormatContext* context_;
    mutable bool consumed_ = false; ///< packets have been read, so a new pass must seek back first
};

} // namespace plivok
