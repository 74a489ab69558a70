#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace plivok::CodecSetup {

/// Empties the list of tags that a Vorbis or Theora setup holds, with the writing program's name, and keeps
/// the headers that the frames need; a codec that needs no setup is left none, and so is one whose frames
/// carry their headers when its setup is not such a header; another codec's setup stays as it is. False
/// when the setup cannot be read or the new one cannot be held, so that the copy is not made.
[[nodiscard]] bool dropTags(AVCodecParameters& codec);

/// The WavPack blocks of one packet without the WAV header and trailer that a file made from a WAV keeps
/// in them (with that file's own chunks), nor a checksum over the block, which would no longer hold.
/// None when a block cannot be read.
[[nodiscard]] std::optional<std::vector<uint8_t>> wavpackWithoutHeaders(std::span<const uint8_t> packet);

/// Blanks, in place, the packs of a DV frame that say the day and hour it was recorded, in its subcode
/// and video auxiliary blocks; the rest of the frame stays as it is.
void blankDvRecordingTime(std::span<uint8_t> frame);

} // namespace plivok::CodecSetup
