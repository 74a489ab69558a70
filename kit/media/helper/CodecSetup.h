#pragma once

extern "C" {
#include <libavcodec/codec_par.h>
}

namespace plivok::CodecSetup {

/// Empties the list of tags that a Vorbis or Theora setup holds, with the writing program's name, and keeps
/// the headers that the frames need; another codec's setup stays as it is. False when the setup cannot be
/// read or the new one cannot be held, so that the copy is not made.
[[nodiscard]] bool dropTags(AVCodecParameters& codec);

} // namespace plivok::CodecSetup
