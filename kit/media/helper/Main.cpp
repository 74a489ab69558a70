// plivok-media: the only program that links the codec libraries. The tray starts it for each file, so
// that a decoder that crashes or hangs on a stranger's file takes only this process with it. Each verb
// prints one JSON line per result on standard output and writes files only where it is told to.

#include "kit/media/MediaSanitizerError.h"
#include "kit/media/helper/InputFile.h"
#include "kit/media/helper/JPEGConverter.h"
#include "kit/media/helper/MediaSanitizer.h"
#include "kit/media/helper/ProcessLimits.h"
#include "kit/media/helper/SharePacker.h"
#include "kit/media/helper/Thumbnails.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

using namespace plivok;
using namespace Qt::StringLiterals;

namespace {

// Turns names, kinds and types from the command line into Qt text. Input and output paths are
// passed on as they came, because bytes that are not UTF-8 are replaced here and the result would
// no longer name the file.
QString text(const char* argument)
{
    return QString::fromUtf8(argument);
}

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Compact JSON escapes line breaks inside strings, so the newline added here is the only one and a
// reader can split the output by lines. The flush hands each answer over at once, so it is out
// even if a later file in the same run crashes the process.
void say(const QJsonObject& line)
{
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QJsonObject failure(const QString& reason)
{
    return {{u"error"_s, reason}};
}

QJsonObject nothing()
{
    return {{u"none"_s, true}};
}

QJsonObject described(const SanitizedFile& file)
{
    return {{u"url"_s, pathText(file.url)},
            {u"name"_s, file.name},
            {u"type"_s, file.type},
            {u"kind"_s, rawText(file.kind)},
            {u"route"_s, toText(file.route)}};
}

// Answers with one line for success or failure and lets no standard exception out of the
// sanitizing, so one bad file does not end a clean run over several.
bool sanitizeOne(const std::filesystem::path& folder, ItemKind kind, const QString& name, const char* file)
{
    using Reason = MediaSanitizerError::Reason;
    (void)ProcessLimits::ranOutOfMemory(); // a file before this one in the same run
    // Stands when the last handler swallows an exception; the two handlers before it set a more
    // exact reason. bad_alloc has to be caught ahead of std::exception, which would take it too.
    Reason reason = Reason::fileSystem;
    try {
        say(described(MediaSanitizer::sanitize(ShareSource{file, name, kind}, folder)));
        return true;
    } catch (const std::bad_alloc&) {
        reason = Reason::tooLarge;
    } catch (const MediaSanitizerError& error) {
        reason = error.reason();
    } catch (const std::exception&) {
    }
    // A route that ran out of memory gives up as if the file were unreadable; it was only too large.
    say(failure(MediaSanitizerError::toText(ProcessLimits::ranOutOfMemory() ? Reason::tooLarge : reason)));
    return false;
}

/// The owner's file that a verb reads, opened before anything reads it and read only through what this
/// gives. When it does not open, says so as the verb's answer and gives none, with the exit code set:
/// anything but a regular file is refused as such; a file that cannot be opened gives nothing, as one
/// that no reader takes does.
std::optional<InputFile> input(const char* path, int& exitCode)
{
    try {
        return InputFile::open(path);
    } catch (const NotAFileError&) {
        say(failure(MediaSanitizerError::toText(MediaSanitizerError::Reason::notAFile)));
        exitCode = 1;
    } catch (const std::filesystem::filesystem_error&) {
        say(nothing());
        exitCode = 0;
    }
    return std::nullopt;
}

// Having no bytes is an answer, not a failure: it prints none and returns true, so the verb exits
// with 0. Only a write that throws returns false.
bool writeResult(const std::filesystem::path& out, const std::optional<QByteArray>& bytes)
{
    if (!bytes) {
        say(nothing());
        return true;
    }
    try {
        writeFile(out, *bytes);
    } catch (const std::exception&) {
        // A failed write may leave part of a file behind, so it is removed before the failure is
        // told.
        discard(out);
        say(failure(u"writeFailed"_s));
        return false;
    }
    say({{u"url"_s, pathText(out)}});
    return true;
}

// Missing pixels and an empty encoding both come out as nullopt, so writeResult answers none
// instead of writing an empty file.
std::optional<QByteArray> jpegOf(const std::optional<Pixels>& pixels, int quality)
{
    if (!pixels)
        return std::nullopt;
    QByteArray jpeg = ImageCodecs::encodeJPEG(*pixels, quality, {}, {});
    if (jpeg.isEmpty())
        return std::nullopt;
    return jpeg;
}

// Goes to standard error, since standard output carries the JSON answers. The 2 it returns marks a
// run that was not asked for properly, apart from 1 for a failed file.
int usage()
{
    std::fputs("usage: plivok-media clean OUTDIR FILE...\n"
               "       plivok-media sanitize OUTDIR KIND NAME FILE\n"
               "       plivok-media convert OUTDIR FILE NAME\n"
               "       plivok-media pack OUTDIR FILE TYPE KIND SIZE\n"
               "       plivok-media poster OUTFILE FILE TYPE KIND\n"
               "       plivok-media preview OUTFILE FILE SIDE\n"
               "       plivok-media png OUTFILE FILE\n"
               "       plivok-media paste OUTFILE FILE MOSTPIXELS\n"
               "       plivok-media duration FILE\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before any argument is looked at, so no file is opened by a process without its
    // limits.
    if (!ProcessLimits::apply()) {
        std::fputs("plivok-media: cannot limit itself\n", stderr);
        return 2;
    }
    if (argc < 3)
        return usage();
    const std::string_view verb = argv[1];
    // Counts what follows the verb: for "png out.png in.heic" argc is 4, so count is 2, args[0] is
    // out.png and args[1] is in.heic. The check above makes sure that args[0] exists.
    const int count = argc - 2;
    char** args = argv + 2;
    // The duration verb writes no file and its args[0] is the input, so it has no folder to check.
    if (verb != "duration") {
        // Results go into a folder that must already be there; a file verb names one inside it.
        std::error_code error;
        const std::filesystem::path target = (verb == "poster" || verb == "preview" || verb == "png" || verb == "paste")
                                                 ? std::filesystem::path(args[0]).parent_path()
                                                 : std::filesystem::path(args[0]);
        // For a file verb, out/a.png is checked as out, and a bare a.png has an empty parent,
        // which stands for the current folder. With the error argument a failing lookup gives
        // false instead of throwing.
        if (!std::filesystem::is_directory(target.empty() ? "." : target, error)) {
            std::fputs("plivok-media: no such folder\n", stderr);
            return 2;
        }
    }

    if (verb == "clean" && count >= 2) {
        bool all = true;
        // args[0] is the folder, so the files begin at 1. The call stands left of && so that it
        // runs even when all is already false; the other way round, the first failure would skip
        // every file after it.
        for (int i = 1; i < count; ++i)
            all = sanitizeOne(args[0], ItemKind::file, pathText(std::filesystem::path(args[i]).filename()), args[i])
                  && all;
        return all ? 0 : 1;
    }
    if (verb == "sanitize" && count == 4) {
        const auto kind = fromRawText<ItemKind>(text(args[1]));
        if (!kind)
            return usage();
        return sanitizeOne(args[0], *kind, text(args[2]), args[3]) ? 0 : 1;
    }
    // Returned only where input() gave no file, and by then it has been set: 1 for something that
    // is not a regular file, 0 for one that could not be opened.
    int exitCode = 0;
    if (verb == "convert" && count == 3) {
        const auto file = input(args[1], exitCode);
        if (!file)
            return exitCode;
        // A JPEG or none exits with 0. A JPEGConverterError is told as writeFailed and any other
        // standard exception as fileSystem, both with exit code 1.
        try {
            const auto made = JPEGConverter::convertToJPEG(file->contents(), text(args[2]), args[0]);
            say(made ? QJsonObject{{u"url"_s, pathText(made->first)}, {u"name"_s, made->second}} : nothing());
            return 0;
        } catch (const JPEGConverterError&) {
            say(failure(u"writeFailed"_s));
        } catch (const std::exception&) {
            say(failure(u"fileSystem"_s));
        }
        return 1;
    }
    if (verb == "pack" && count == 5) {
        const auto kind = fromRawText<ItemKind>(text(args[3]));
        const auto threads = JpegXLThreads::make();
        if (!kind || !threads)
            return usage();
        const auto file = input(args[1], exitCode);
        if (!file)
            return exitCode;
        const auto packed = SharePacker::pack(file->contents(), text(args[2]), *kind,
                                              std::strtoll(args[4], nullptr, 10), args[0], *threads);
        // The size goes out as a double, which holds whole numbers exactly up to
        // 9,007,199,254,740,992 bytes.
        say(packed ? QJsonObject{{u"url"_s, pathText(packed->url)},
                                 {u"size"_s, double(packed->size)},
                                 {u"enc"_s, packed->enc},
                                 {u"sha256"_s, packed->sha256}}
                   : nothing());
        return 0;
    }
    if (verb == "poster" && count == 4) {
        const auto kind = fromRawText<ItemKind>(text(args[3]));
        if (!kind)
            return usage();
        const auto file = input(args[1], exitCode);
        if (!file)
            return exitCode;
        return writeResult(args[0], SharePacker::poster(*file, text(args[2]), *kind)) ? 0 : 1;
    }
    if (verb == "preview" && count == 3) {
        // atoi gives 0 for text that does not start with a number, so the range check refuses that
        // as well; 4096 still passes and 4097 does not.
        const int side = std::atoi(args[2]);
        if (side < 1 || side > 4096)
            return usage();
        const auto file = input(args[1], exitCode);
        if (!file)
            return exitCode;
        return writeResult(args[0], jpegOf(Thumbnails::picture(*file, side), 85)) ? 0 : 1;
    }
    if (verb == "png" && count == 2) {
        const auto file = input(args[1], exitCode);
        if (!file)
            return exitCode;
        // Stays unset when the file does not open as a picture or does not decode, and an empty
        // encoding is reset to the same state, so all three end in the answer none.
        std::optional<QByteArray> png;
        if (const auto source = ImageSource::open(file->contents()))
            if (const auto pixels = ImageCodecs::decode(*source)) {
                png = ImageCodecs::encodePNG(*pixels, {}, {});
                if (png->isEmpty())
                    png.reset();
            }
        return writeResult(args[0], png) ? 0 : 1;
    }
    if (verb == "paste" && count == 3) {
        // Text without a leading number reads as 0 and is refused with the usage. A number beyond
        // the range of long long becomes its largest value and passes.
        const long long most = std::strtoll(args[2], nullptr, 10);
        if (most < 1)
            return usage();
        const auto file = input(args[1], exitCode);
        if (!file)
            return exitCode;
        std::optional<QByteArray> png;
        if (const auto pixels = Thumbnails::pasted(*file, most)) {
            png = ImageCodecs::encodePNG(*pixels, {}, {});
            if (png->isEmpty())
                png.reset();
        }
        return writeResult(args[0], png) ? 0 : 1;
    }
    if (verb == "duration" && count == 1) {
        const auto file = input(args[0], exitCode);
        if (!file)
            return exitCode;
        const auto seconds = Thumbnails::duration(*file);
        say(seconds ? QJsonObject{{u"seconds"_s, *seconds}} : nothing());
        return 0;
    }
    // Reached by an unknown verb and by a known one with the wrong number of arguments, such as
    // sanitize with three instead of four.
    return usage();
}
