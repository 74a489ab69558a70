/*
 * Writes a still or a movie of a clip to its file format and reports failures as NowExportFailure.
 * A movie goes through fixed stages: besideFile makes an empty partial file, write passes the
 * compressed frames to the writer, syncFile flushes the result, and a rename puts it at the
 * destination. A failure in a stage after the first removes the partial file and is thrown on to
 * the caller.
 */
#include "kit/phone/NowExport.h"

#include "base/Checked.h"

#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace plivok {

// what_ is built from text_, not from the moved-out parameter; this works because text_ is
// declared before what_.
NowExportFailure::NowExportFailure(Case which, QString text)
    : which_(which), text_(std::move(text)), what_("cannot export the clip: " + text_.toStdString())
{
    if (which_ == Case::empty)
        what_ = "the clip has no frames";
    else if (which_ == Case::cancelled)
        what_ = "the export was cancelled";
}

namespace {

[[noreturn]] void fail(const NowMovieWriter& writer, const char* step)
{
    const QString said = writer.error();
    throw NowExportFailure{NowExportFailure::Case::writer, said.isEmpty() ? QString::fromLatin1(step) : said};
}

// A new empty file beside the destination, so that moving it over the destination stays on one file system.
std::filesystem::path besideFile(const std::filesystem::path& to)
{
    // Only a name that already exists is worth another try; the ninth such clash, or a different
    // error at once, throws.
    for (int attempt = 0;; ++attempt) {
        const std::string suffix = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
        std::filesystem::path name = to.parent_path() / ("." + to.filename().string() + "." + suffix + ".part");
        // O_EXCL makes the call fail on an existing file instead of opening it.
        const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file >= 0) {
            ::close(file);
            return name;
        }
        if (errno != EEXIST || attempt == 8)
            throw NowExportFailure{NowExportFailure::Case::writer, QString::fromLocal8Bit(std::strerror(errno))};
    }
}

// Run before the rename, so that the destination's name is not given to data that has yet to reach
// the disk.
void syncFile(const std::filesystem::path& path)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = file >= 0 && ::fsync(file) == 0;
    // Saved here because close may overwrite errno.
    const int error = errno;
    if (file >= 0)
        ::close(file);
    if (!synced)
        throw NowExportFailure{NowExportFailure::Case::writer, QString::fromLocal8Bit(std::strerror(error))};
}

std::int64_t ticksOf(double seconds)
{
    return roundTo<std::int64_t>(seconds * double(nowTimescale), Rounding::nearestAwayFromZero);
}

void write(const NowClip& clip, std::ptrdiff_t first, std::ptrdiff_t last, const std::filesystem::path& file,
           NowCodecs& codecs, const std::stop_token& stop)
{
    const auto writer = codecs.movie(file);
    // A refused input is the writer's own verdict on the stream, and is named as such.
    if (!writer->addInput(clip.format()))
        throw NowExportFailure{NowExportFailure::Case::writer, QStringLiteral("input")};
    if (!writer->start())
        fail(*writer, "start");
    writer->startSession(clip.frames()[std::size_t(first)].payload->ticks);
    // With first at 35 and its key frame at 30, frames 30 to 34 are appended too, since 35 cannot
    // be decoded without them; the session start keeps them from being shown.
    for (std::ptrdiff_t j = clip.ring().keyIndex(first); j <= last; ++j) {
        if (stop.stop_requested())
            throw NowExportFailure{NowExportFailure::Case::cancelled};
        if (!writer->append(*clip.frames()[std::size_t(j)].payload))
            fail(*writer, "append");
    }
    // A last frame at 180000 ticks lasting 1/30 s ends the movie at 183000.
    const std::int64_t end = clip.frames()[std::size_t(last)].payload->ticks + ticksOf(clip.frameDuration());
    if (!writer->finish(end))
        fail(*writer, "finish");
}

} // namespace

QByteArray NowExport::heic(const NowPicture& picture, double quality, NowCodecs& codecs)
{
    // clamp would let a NaN through, so a quality that is not finite becomes 0 first, infinity
    // included.
    auto bytes = codecs.heic(picture, std::clamp(std::isfinite(quality) ? quality : 0.0, 0.0, 1.0));
    if (!bytes)
        throw NowExportFailure{NowExportFailure::Case::writer, QStringLiteral("HEIC")};
    return std::move(*bytes);
}

void NowExport::movie(const NowClip& clip, std::ptrdiff_t from, std::ptrdiff_t through, const std::filesystem::path& to,
                      NowCodecs& codecs, std::stop_token stop)
{
    const std::ptrdiff_t count = clip.count();
    if (count == 0)
        throw NowExportFailure{NowExportFailure::Case::empty};
    const std::ptrdiff_t first = std::clamp<std::ptrdiff_t>(from, 0, count - 1);
    // From 5 through 2 gives max(2, 5) = 5, so frame 5 alone.
    const std::ptrdiff_t last = std::clamp<std::ptrdiff_t>(std::max(through, first), 0, count - 1);

    const std::filesystem::path partial = besideFile(to);
    try {
        write(clip, first, last, partial, codecs, stop);
        syncFile(partial);
        // The last point at which a stop counts; after the rename the export has succeeded.
        if (stop.stop_requested())
            throw NowExportFailure{NowExportFailure::Case::cancelled};
        std::error_code error;
        std::filesystem::rename(partial, to, error);
        if (error)
            throw NowExportFailure{NowExportFailure::Case::writer, QString::fromStdString(error.message())};
    } catch (...) {
        // The overload with an error code does not throw on a failed removal, so the rethrow below
        // still carries the first failure.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw;
    }
}

} // namespace plivok
