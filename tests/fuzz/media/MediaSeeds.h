#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/CleanOutput.h"

#include <QByteArray>

#include <functional>
#include <string>
#include <vector>

namespace plivok::fuzz {

/// One byte-level cleaner under its short name, as the fuzzers and the replay test run it. `run` answers
/// whether the cleaner took the file; a refusal (CleanError) is an answer too, a crash or a hang is not.
struct Cleaner {
    std::string name;
    std::function<bool(ByteView)> run;
};

/// Every cleaner, plus the Exif and XMP readers they share.
const std::vector<Cleaner>& cleaners();

/// Small well-formed files for each cleaner, five or more, some with real-sized metadata: the fuzzers'
/// starting corpus beside the real-sized files that made-seeds.sh adds. Also for each route seed set.
std::vector<QByteArray> seeds(const std::string& cleaner);
/// Seeds of the helper's routes that no byte cleaner takes alone: TIFF pictures for its TIFF copy, and
/// sound files for its sound route (the chunk walks of WAV, AIFF and CAF, the FLAC and MP3 cleaners).
const std::vector<std::string>& routeSeedSets();

/// A box of an ISO base media file, and one with a version and flags.
QByteArray box(const char* type, const QByteArray& payload);
QByteArray fullBox(const char* type, const QByteArray& payload, char version = 0);
QByteArray be16(quint16 value);
QByteArray be32(quint32 value);

/// A HEIF photo of about a megabyte that the picture library opens: a picture whose data decodes to
/// nothing, and an Exif item in as many extents as that library takes for one item, each running over
/// nearly the whole file, and named a hundred times over. Taken at its word, it holds some 3 GB.
QByteArray hostileHeif();

/// Files whose reading once cost the square of their size. A JPEG whose multi-picture segment comes after
/// `comments` comments of 64 KiB that repeat its identifier, and a TIFF of `directories` pictures of one
/// pixel each in one chain.
QByteArray commentsBeforeIndex(int comments);
/// A JPEG of one small picture behind `segments` empty Exif, profile and Photoshop segments in turn.
QByteArray emptySegments(int segments);
/// An Opus song of a second of silence that carries `tags` tags, each of its own name or all of one.
QByteArray manyTagsOpus(int tags, bool oneName = false);
QByteArray longDirectoryChain(int directories);
/// A GIF whose one frame is 30,000 pixels square, 900 megapixels, all of the first colour, on a screen of
/// 64 x 64: coded as the library's own encoder codes it, each code one pixel longer than the last until the
/// table is full. `outOfStep` puts an empty comment and a zero before the frame, which the library reads
/// as one block.
QByteArray framePastTheLimit(bool outOfStep = false);

/// Inputs that once hung or crashed a cleaner, or would have; each must now be refused or cleaned quickly.
std::vector<QByteArray> knownBad(const std::string& cleaner);

} // namespace plivok::fuzz
