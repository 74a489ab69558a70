#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/CleanOutput.h"

namespace plivok {

/// Removes tags (titles, artists, comments, cover pictures, encoder notes) from FLAC and MP3 files without
/// touching an audio frame.
namespace CleanAudio {

bool isFLAC(ByteView data);
/// Keeps only the stream information, seek table and cue sheet blocks, and the audio from its first frame
/// up to the tags that end the file, as an MP3's do. Throws CleanError.
CleanOutput cleanFLAC(ByteView data);

bool looksLikeMP3(ByteView data);
/// Keeps the audio between the leading ID3v2 tags and the tags that end the file: ID3v1, APE, Lyrics3 and
/// ID3v2 with a footer, in any order and number. Throws CleanError.
CleanOutput cleanMP3(ByteView data);

/// Whether a WAV, AIFF or CAF file holds anything besides how its sound is coded and the sound itself: a
/// tag, a comment, a marker, a maker's chunk, padding that is not blank, or chunks that cannot be walked to
/// the end of the file. False for any other file. Never throws.
bool saysMoreThanSound(ByteView data);
/// Whether a WAV, AIFF or CAF file shows, chunk by chunk to its end, that it holds nothing but how its sound
/// is coded, the sound and blank padding. False for any other file, which cannot show it. Never throws.
bool holdsNothingButSound(ByteView data);
/// Whether a WAV, AIFF or CAF file declares a sound chunk without a sample and goes on with a chunk after
/// it. A reader that takes an empty size for "up to the end", as for a recording cut short, reads that
/// chunk as sound. False for any other file, and when what follows the empty sound is no chunk. Never
/// throws.
bool soundDeclaredEmpty(ByteView data);

} // namespace CleanAudio
} // namespace plivok
