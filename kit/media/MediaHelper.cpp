/*
 * Has a separate process clean, convert, pack or picture one file and turns its last output line,
 * a JSON object, into a typed result. Calls that yield a file share one path: staging makes a
 * fresh folder, run starts the process and judges how it ended, produced checks the file it named,
 * and the result is moved out or read into memory. sanitize and convertToJPEG let failures through
 * as exceptions, while the other calls turn a MediaSanitizerError into none. All are coroutines
 * that take their arguments by value, so these outlive the wait.
 */
#include "kit/media/MediaHelper.h"

#include "base/Await.h"
#include "base/PrivateFile.h"
#include "base/ReadableFile.h"
#include "base/SystemError.h"
#include "kit/media/JPEGConverterError.h"
#include "kit/media/MediaNames.h"
#include "kit/media/MediaSanitizerError.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <csignal>
#include <cstring>
#include <system_error>

using namespace Qt::StringLiterals;

namespace plivok {

namespace {

using Error = MediaSanitizerError;

/// A folder that is gone again when the call ends, however it ends.
struct Staging {
    std::filesystem::path folder;
    ~Staging()
    {
        // A destructor that throws ends the program, so the overload that reports through an error
        // code is used and a failed removal stays silent.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

/// The file the helper named, if it is one it wrote into the staging folder.
std::filesystem::path produced(const QJsonObject& line, const std::filesystem::path& staging)
{
    // An answer without "url" gives an empty path here, which the check below refuses.
    const auto url = std::filesystem::path(line.value(u"url"_s).toString().toStdString());
    const auto inside = staging / url.filename();
    std::error_code error;
    // The folder is compared lexically, so the helper must repeat it as it was passed. With
    // staging at /a/s, /a/s/x.jpg is accepted, while /a/x.jpg and /a/s/t/x.jpg are refused.
    if (url.empty() || url.parent_path() != staging || !std::filesystem::is_regular_file(inside, error))
        throw Error(Error::Reason::helperFailed, u"no result file"_s);
    return inside;
}

/// Moves without ever replacing what is there; false, with `from` untouched, when it cannot.
bool moveNew(const std::filesystem::path& from, const std::filesystem::path& to)
{
    try {
        PrivateFile::publishNoReplace(from, to);
        return true;
    } catch (const PrivateFileError&) {
        return false;
    }
}

// Keeps the file's own name. Unlike moveNew, it treats a refused move as the end of the call and
// reports it as `fileSystem` with the system's text.
std::filesystem::path moveInto(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    const auto target = folder / file.filename();
    try {
        PrivateFile::publishNoReplace(file, target);
    } catch (const PrivateFileError& error) {
        throw Error(Error::Reason::fileSystem, systemErrorText(error.code()));
    }
    return target;
}

/// The helper found no file to read at `path`: what lay there was a pipe, a device or the like, put there
/// after the caller looked. Told as any such refusal here is, not as a failure of the helper.
[[noreturn]] void notAFile(const std::filesystem::path& path)
{
    throw NotAFileError("not a regular file", path, std::make_error_code(std::errc::invalid_argument));
}

// An answer without "error" reads as an empty string here and so does not match.
bool saysNotAFile(const QJsonObject& line)
{
    return line.value(u"error"_s).toString() == Error::toText(Error::Reason::notAFile);
}

// A read that yields nothing becomes an empty array, which pastePicture then turns into none.
QByteArray readAll(const std::filesystem::path& path)
{
    return PrivateFile::read(path).value_or(QByteArray{});
}

} // namespace

// The runner is held by reference, so it must outlive this object; tasks also use this object's
// members while they run.
MediaHelper::MediaHelper(ProcessRunner& runner, std::filesystem::path program, std::filesystem::path scratch,
                         Duration limit)
    : runner_(runner), program_(std::move(program)), scratch_(std::move(scratch)), limit_(limit)
{
}

// Qt knows this directory once a QCoreApplication exists, so call it after that.
std::filesystem::path MediaHelper::besideThisProgram()
{
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "plivok-media";
}

std::filesystem::path MediaHelper::staging(const std::filesystem::path& inside) const
{
    const auto folder = inside / (u".plivok-media-"_s + MediaNames::uuid()).toStdString();
    std::error_code error;
    // This creates one level, so `inside` must exist already. It also returns false for a folder
    // that is already there, so two calls cannot end up sharing one.
    if (!std::filesystem::create_directory(folder, error))
        throw Error(Error::Reason::fileSystem, QString::fromStdString(error.message()));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return folder;
}

// Returns an answer that tells of an error like any other, so callers must look for "error" or for
// the key they need. The checks go from how the process ended to what it wrote, because output
// means little until the ending is known.
Task<QJsonObject> MediaHelper::run(QStringList arguments, std::optional<Duration> limit)
{
    ProcessRun spec;
    spec.program = program_;
    for (const QString& argument : arguments)
        spec.arguments.push_back(argument);
    spec.environment = ProcessRunner::currentEnvironment();
    // pastePicture passes its own limit; the other calls get the one from the constructor, ten
    // minutes by default.
    spec.timeLimit = limit.value_or(limit_);
    spec.killGrace = std::chrono::seconds{1};
    ProcessResult result;
    try {
        result = co_await runner_.run(std::move(spec));
    } catch (const ProcessError& error) {
        throw Error(Error::Reason::helperFailed, QString::fromUtf8(error.what()));
    }
    // Must come before the signal checks: a helper killed at the time limit may also show SIGKILL
    // and would otherwise be reported as `tooLarge`.
    if (result.timedOut)
        throw Error(Error::Reason::helperFailed, u"no answer in time"_s);
    // The kernel ends a helper past its processor time with SIGXCPU, or SIGKILL at the hard limit, and its
    // killer of the largest process when memory runs out uses SIGKILL too; nothing here sends SIGKILL but
    // the time limit above.
    if (result.status.signal == SIGXCPU || result.status.signal == SIGKILL)
        throw Error(Error::Reason::tooLarge, u"ended by signal %1"_s.arg(*result.status.signal));
    // Other signals, such as SIGSEGV from a crash, say nothing about the file's size.
    if (result.status.signal)
        throw Error(Error::Reason::helperFailed, u"ended by signal %1"_s.arg(*result.status.signal));
    // Every answer is a whole line; one cut off, or buried under more output than is kept, is none.
    if (result.outputCut || !result.output.endsWith('\n'))
        throw Error(Error::Reason::helperFailed, u"exit %1 without a whole answer"_s.arg(result.status.code));
    // The last line counts, so with two lines of output the first is ignored. Splitting yields at
    // least one element even for blank output, so back() is valid and the parse below refuses it.
    const QList<QByteArray> lines = result.output.trimmed().split('\n');
    const QJsonDocument last = QJsonDocument::fromJson(lines.back());
    if (!last.isObject() || last.object().isEmpty())
        throw Error(Error::Reason::helperFailed, u"exit %1 without an answer"_s.arg(result.status.code));
    // The helper exits with a failure only after saying what failed.
    if (!result.status.succeeded() && !last.object().contains(u"error"_s))
        throw Error(Error::Reason::helperFailed, u"exit %1 after an answer"_s.arg(result.status.code));
    co_return last.object();
}

Task<SanitizedFile> MediaHelper::sanitize(ShareSource source, std::filesystem::path folder)
{
    // Staging lies inside the target folder, so the finished file has a short way to go. If the
    // task is destroyed while waiting, the awaited run is destroyed before this object, so the
    // process is dealt with before its folder is removed.
    const Staging staged{staging(folder)};
    const QJsonObject line = co_await run({u"sanitize"_s, pathText(staged.folder), rawText(source.kind), source.name,
                                           pathText(std::filesystem::absolute(source.url))});
    // Must precede the general error branch: `notAFile` is also a known reason text and would
    // otherwise be thrown as a MediaSanitizerError.
    if (saysNotAFile(line))
        notAFile(source.url);
    if (line.contains(u"error"_s)) {
        const auto reason = Error::reasonFromText(line.value(u"error"_s).toString());
        // A word that matches no reason becomes `helperFailed`.
        throw Error(reason.value_or(Error::Reason::helperFailed));
    }
    const auto kind = fromRawText<ItemKind>(line.value(u"kind"_s).toString());
    const auto route = sanitizeRouteFromText(line.value(u"route"_s).toString());
    // Both texts are checked before the file is moved, so an unreadable answer leaves nothing in
    // `folder`.
    if (!kind || !route)
        throw Error(Error::Reason::helperFailed, u"unreadable answer"_s);
    const auto file = produced(line, staged.folder);
    co_return SanitizedFile{moveInto(file, folder), line.value(u"name"_s).toString(), line.value(u"type"_s).toString(),
                            *kind, *route};
}

Task<std::optional<std::pair<std::filesystem::path, QString>>>
MediaHelper::convertToJPEG(std::filesystem::path file, QString name, std::filesystem::path folder)
{
    const Staging staged{staging(folder)};
    const QJsonObject line =
        co_await run({u"convert"_s, pathText(staged.folder), pathText(std::filesystem::absolute(file)), name});
    if (saysNotAFile(line))
        notAFile(file);
    if (line.contains(u"error"_s)) {
        // This word is not among the MediaSanitizerError reasons, so it is compared directly;
        // other errors become `helperFailed`.
        if (line.value(u"error"_s).toString() == u"writeFailed")
            throw JPEGConverterError(JPEGConverterError::Reason::writeFailed);
        throw Error(Error::Reason::helperFailed);
    }
    // The presence of the key decides, not its value.
    if (line.contains(u"none"_s))
        co_return std::nullopt;
    const auto made = produced(line, staged.folder);
    const QString jpegName = line.value(u"name"_s).toString();
    auto target = folder / made.filename();
    // If x.jpg is taken in `folder`, the result goes to a new folder named by a UUID and is still
    // called x.jpg. Any other refused move takes this way too, and a second refusal is thrown as
    // `fileSystem`.
    if (!moveNew(made, target)) {
        const auto inside = folder / MediaNames::uuid().toStdString();
        std::filesystem::create_directories(inside);
        target = moveInto(made, inside);
    }
    co_return std::pair{target, jpegName};
}

Task<std::optional<PackedFile>> MediaHelper::pack(std::filesystem::path file, QString type, ItemKind kind, int64_t size,
                                                  std::filesystem::path folder)
{
    try {
        const Staging staged{staging(folder)};
        const QJsonObject line =
            co_await run({u"pack"_s, pathText(staged.folder), pathText(std::filesystem::absolute(file)), type,
                          rawText(kind), QString::number(size)});
        // Covers an answer that reports an error as well as one that offers no packed form.
        if (!line.contains(u"url"_s))
            co_return std::nullopt;
        const auto packed = produced(line, staged.folder);
        // JSON numbers are read as doubles, which hold whole sizes exactly up to 2^53 bytes.
        co_return PackedFile{moveInto(packed, folder), int64_t(line.value(u"size"_s).toDouble()),
                             line.value(u"enc"_s).toString(), line.value(u"sha256"_s).toString()};
    } catch (const MediaSanitizerError&) {
        co_return std::nullopt; // the object then travels as it is
    }
}

Task<std::optional<QByteArray>> MediaHelper::poster(SanitizedFile file)
{
    try {
        const Staging staged{staging(scratch_)};
        // Here the helper gets the path of the output file instead of a folder. It still lies
        // directly in staging, as produced demands.
        const auto out = staged.folder / "poster.jpg";
        const QJsonObject line = co_await run(
            {u"poster"_s, pathText(out), pathText(std::filesystem::absolute(file.url)), file.type, rawText(file.kind)});
        if (!line.contains(u"url"_s))
            co_return std::nullopt;
        // The bytes are in memory before the staging folder is removed, since locals are destroyed
        // after the result is evaluated.
        co_return readAll(produced(line, staged.folder));
    } catch (const MediaSanitizerError&) {
        co_return std::nullopt;
    }
}

Task<std::optional<QByteArray>> MediaHelper::preview(std::filesystem::path file, int side)
{
    try {
        // Staged in the scratch folder, since the picture is returned as bytes and no file is
        // kept.
        const Staging staged{staging(scratch_)};
        const auto out = staged.folder / "preview.jpg";
        const QJsonObject line = co_await run(
            {u"preview"_s, pathText(out), pathText(std::filesystem::absolute(file)), QString::number(side)});
        if (!line.contains(u"url"_s))
            co_return std::nullopt;
        co_return readAll(produced(line, staged.folder));
    } catch (const MediaSanitizerError&) {
        co_return std::nullopt;
    }
}

Task<std::optional<QByteArray>> MediaHelper::png(QByteArray picture)
{
    try {
        const Staging staged{staging(scratch_)};
        // The input lies in staging too, so it is removed together with the output.
        const auto in = staged.folder / "picture";
        const auto out = staged.folder / "picture.png";
        {
            // The inner scope closes the file, which flushes Qt's buffer before the helper opens
            // it.
            QFile file(pathText(in));
            if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
                co_return std::nullopt;
        }
        const QJsonObject line = co_await run({u"png"_s, pathText(out), pathText(in)});
        if (!line.contains(u"url"_s))
            co_return std::nullopt;
        co_return readAll(produced(line, staged.folder));
    } catch (const MediaSanitizerError&) {
        co_return std::nullopt;
    }
}

// The answer is checked in the lambda's capture, before the read leaves this thread, so a bad one
// is caught below. The staging folder stays in place until the read is over.
Task<std::optional<QByteArray>> MediaHelper::pastePicture(std::filesystem::path file, std::int64_t mostPixels,
                                                          Duration limit)
{
    try {
        const Staging staged{staging(scratch_)};
        const auto out = staged.folder / "paste.png";
        const QJsonObject line = co_await run(
            {u"paste"_s, pathText(out), pathText(std::filesystem::absolute(file)), QString::number(mostPixels)}, limit);
        if (!line.contains(u"url"_s))
            co_return std::nullopt;
        // Tens of megabytes: read where the caller's thread does not wait for the disk.
        QByteArray png = co_await offThread([made = produced(line, staged.folder)] { return readAll(made); });
        if (png.isEmpty())
            co_return std::nullopt;
        co_return png;
    } catch (const MediaSanitizerError&) {
        co_return std::nullopt;
    }
}

// Needs no staging folder, because the answer itself carries the result.
Task<std::optional<double>> MediaHelper::duration(std::filesystem::path file)
{
    try {
        const QJsonObject line = co_await run({u"duration"_s, pathText(std::filesystem::absolute(file))});
        if (!line.value(u"seconds"_s).isDouble())
            co_return std::nullopt;
        co_return line.value(u"seconds"_s).toDouble();
    } catch (const MediaSanitizerError&) {
        co_return std::nullopt;
    }
}

} // namespace plivok
