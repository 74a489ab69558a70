#pragma once

#include <QString>
#include <QStringList>

namespace plivok::phone {

/// Runs "tape OUT": a few seconds of moving shapes, made at the camera's pace, go through the camera tape
/// on the real codecs; a clip is cut from what it kept, and its movie (OUT/clip.mov) and the still of its
/// first frame (OUT/still.heic) are written. Says what it did as "key value" lines on standard output.
/// The exit code: 0 done, 1 failed, 2 for a wrong command line.
[[nodiscard]] int tapeCommand(const QStringList& arguments);

[[nodiscard]] QString tapeUsage();

} // namespace plivok::phone
