#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/FileType.h"

#include <filesystem>

namespace plivok {

/// Tells a sound by its own bytes, whatever its name says: every kind that can carry tags and that is not
/// told apart as a film container already, so that a song without its name still leaves without them.
/// Signatures of a few bytes that ordinary binary files could show are checked further: MPEG and ADTS audio
/// only by a run of frames, each header where the one before says the next begins.
namespace SoundSignatures {

/// The sound type of a file's bytes, or nullptr when they show none.
[[nodiscard]] const FileType* typeOf(ByteView bytes);
/// Also nullptr when the file cannot be read.
[[nodiscard]] const FileType* typeOf(const std::filesystem::path& path);

/// The length of the ID3v2 tags that start the bytes, or 0; it may reach past their end.
[[nodiscard]] std::size_t id3Length(ByteView bytes);

} // namespace SoundSignatures

} // namespace plivok
