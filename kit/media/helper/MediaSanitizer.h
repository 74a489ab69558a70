#pragma once

#include "kit/media/FileType.h"
#include "kit/media/SanitizedFile.h"
#include "kit/media/ShareType.h"
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/InputFile.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace plivok {

class MovieFile;

/// The one door through which a file passes before it leaves the machine. The source is never changed;
/// every result is a new complete file in the caller's folder, and a refusal leaves nothing there.
class MediaSanitizer {
public:
    /// Throws MediaSanitizerError. The file is opened once, before anything reads it, and only a regular
    /// file is (`notAFile` for anything else); every route then reads that open file. The result has the
    /// owner's usual mode (FileMode), whichever route made it.
    [[nodiscard]] static SanitizedFile sanitize(const ShareSource& source, const std::filesystem::path& folder);
    /// The same for a file opened already: `input` is what `source.url` held when it was opened, and only
    /// `source`'s names tell its type.
    [[nodiscard]] static SanitizedFile sanitize(const ShareSource& source, const InputFile& input,
                                                const std::filesystem::path& folder);

    // Image routes.
    [[nodiscard]] static std::optional<SanitizedFile> cleanImage(const ShareSource& source, const ImageSource& image,
                                                                 const std::filesystem::path& folder);
    [[nodiscard]] static SanitizedFile reencodeGIF(const ShareSource& source, const std::filesystem::path& folder);
    [[nodiscard]] static SanitizedFile reencodeStill(const ShareSource& source, const ImageSource& image,
                                                     const std::filesystem::path& folder);
    /// True when the written image holds nothing forbidden and matches the source in type, count,
    /// orientation and size. Read by the codecs' own readers, never by a byte-level cleaner. Only whether
    /// a JPEG original reaches the end marker of its first image may come from the JPEG cleaner's walk of
    /// it: `reachesEnd` when that walk has shown it (CleanJPEG::cleanTellingEnd).
    [[nodiscard]] static bool verifyImage(const std::filesystem::path& written, const ImageSource& source,
                                          bool reachesEnd = false);
    [[nodiscard]] static QString imageName(const QString& name, const FileType& type);

    // Movie and sound routes.
    [[nodiscard]] static std::optional<SanitizedFile> cleanMovie(const ShareSource& source, const QString& container,
                                                                 const std::filesystem::path& folder);
    [[nodiscard]] static std::optional<SanitizedFile> cleanAudioBytes(const ShareSource& source, const FileType* type,
                                                                      const std::filesystem::path& folder);
    /// Gives nothing when the file does not open, has no sound track, or has one that gave no sound; only in
    /// the last case is `emptyTrack` set.
    [[nodiscard]] static std::optional<SanitizedFile> exportAudio(const ShareSource& source, const FileType* type,
                                                                  const QString& container,
                                                                  const std::filesystem::path& folder,
                                                                  bool* emptyTrack = nullptr);
    /// Films and sounds in the other containers the movie libraries read (Matroska, WebM, AVI, MPEG-TS, Ogg
    /// with video, FLV, ASF, MPEG program streams, RealMedia, WavPack, Monkey's Audio, Musepack), known by
    /// their bytes or their type: their tracks copied into a new file of the same kind, or into Matroska where
    /// that copy cannot be made or fails its check; a sound that nothing here writes as it is coded is coded
    /// anew by the sound export. Nothing when the file is none of them, or
    /// only its name says so and no reader opens it; throws `unreadableMovie` when its bytes show one that
    /// cannot be read, `exportFailed` when its copy cannot be made or fails its check.
    [[nodiscard]] static std::optional<SanitizedFile> cleanFilm(const ShareSource& source, const FileType* type,
                                                                const std::filesystem::path& folder);
    /// The tags of a whole recording that may travel with its copy: what it is and when, never where, on
    /// what or by whom; the first of each name.
    [[nodiscard]] static std::vector<std::pair<QString, QString>> shareableTags(const MovieFile& file);
    /// A tag that may tell where, on what or by whom something was recorded.
    [[nodiscard]] static bool isSensitive(const QString& key);
    /// False when FLAC or MP3 bytes still carry a tag.
    [[nodiscard]] static bool audioIsClean(std::span<const uint8_t> bytes, bool flac);

private:
    /// The sound of an opened file with only its shareable tags: copied as it is coded into a file of the
    /// `wanted` extension when that is one the sound export writes and holds it, else into an M4A when one
    /// holds it, else coded anew as AAC in an M4A. Gives nothing, and sets `emptyTrack`, when no sound came out.
    [[nodiscard]] static std::optional<SanitizedFile> exportSound(const ShareSource& source, const MovieFile& sound,
                                                                  const QString& wanted,
                                                                  const std::filesystem::path& folder,
                                                                  bool* emptyTrack);
    /// `contents` opens the file that `original` named, as it was opened.
    [[nodiscard]] static SanitizedFile throughItsRoute(const ShareSource& original,
                                                       const std::filesystem::path& contents,
                                                       const std::filesystem::path& folder);
};

/// Removes a file, ignoring every error.
void discard(const std::filesystem::path& path);
/// A copy the movie library wrote counts as made once it is on the disk: syncs it, or removes it and throws
/// MediaSanitizerError (fileSystem).
void onTheDisk(const std::filesystem::path& out);

} // namespace plivok
