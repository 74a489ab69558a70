#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/FileType.h"

#include <cstdint>
#include <string_view>

namespace plivok {

/// A film or sound container besides MP4 and QuickTime that the movie libraries read, and how a copy of its
/// tracks is written in a file of the same kind.
struct FilmContainer {
    /// nullptr when nothing here reads it: a file of it is then refused.
    const char* demuxer;
    /// nullptr when nothing here writes it: its sound is then coded anew, and a film of it stays here.
    const char* muxer;
    /// Extensions of display names that are kept as they are, separated by blanks; the first is given to
    /// any other name.
    std::string_view extensions;
    /// The extension given to a file of it that holds sound alone.
    std::string_view soundExtension;
    /// Whether a file of it without a video track is its business; when not, the sound routes take it.
    bool takesSoundAlone = true;
    /// The container a copy goes into when this one cannot hold its tracks, or nullptr.
    const FilmContainer* instead = nullptr;
    /// A score that its reader plays rather than recorded sound: a few bytes of one may play for hours, so
    /// it is coded anew only up to `FilmContainers::longestScore`.
    bool scored = false;
    /// A bare stream of frames, whose writer copies whatever follows the last frame, as a tag left at its
    /// end: a copy of it is cut where its last whole frame ends.
    bool bareFrames = false;
};

namespace FilmContainers {

/// The longest a score may play, in microseconds, for its sound to be coded anew.
inline constexpr std::int64_t longestScore = std::int64_t{30} * 60 * 1'000'000;

/// How much of a file's start the sniff wants: two of the longest bare sound frames (a DTS frame may hold
/// 16 KiB), as one frame header alone is too often met by chance.
inline constexpr std::size_t headLength = 2 * 16384 + 16;

/// The container that a file's first bytes show, or nullptr.
[[nodiscard]] const FilmContainer* sniff(ByteView head);
/// The length of the AC-3, E-AC-3 or DTS frames that follow one another from the start of the bytes, each
/// whole; 0 when they start with none.
[[nodiscard]] std::size_t wholeFrames(ByteView bytes);
/// Matroska, which holds whatever track the readers give: a copy goes there when its own container fails.
[[nodiscard]] const FilmContainer& fallback();
/// The container that a file type names, or nullptr.
[[nodiscard]] const FilmContainer* forType(const FileType* type);

} // namespace FilmContainers
} // namespace plivok
