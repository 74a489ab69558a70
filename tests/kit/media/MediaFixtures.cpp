/*
 * Runs command-line media programs to the end and turns their output into something tests can
 * compare: tags, raw pixels or frame digests. Tag reading, pixel decoding and frame hashing all go
 * through one runner, so a failed run surfaces as std::runtime_error rather than as empty data.
 * File reads and writes throw the same type, and a cleaning step puts its result beside the
 * source, ready for those checks.
 */
#include "tests/kit/media/MediaFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace plivok::test {

QByteArray tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        throw std::runtime_error(("cannot start " + program).toStdString());
    // A tool that reads standard input sees its end at once instead of waiting for it.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    const auto out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            (program + " " + arguments.join(' ') + ": " + QString::fromUtf8(process.readAllStandardError()))
                .toStdString());
    return out;
}

QString text(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

QByteArray readFile(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.string());
    return file.readAll();
}

void writeFile(const std::filesystem::path& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.string());
}

QJsonObject tags(const std::filesystem::path& path)
{
    // -a keeps duplicate tags, and -x drops the file system's own, such as name and dates, which
    // cleaning doesn't decide.
    const auto out = tool("exiftool", {"-j", "-a", "-G1", "-x", "System:all", QString::fromStdString(path)});
    return QJsonDocument::fromJson(out).array().at(0).toObject();
}

bool hasAnyTag(const QJsonObject& found, const QStringList& names)
{
    for (auto it = found.begin(); it != found.end(); ++it) {
        // A blanked segment still reads as an empty comment: what it said is gone.
        const auto name = it.key().section(':', -1);
        // "IFD0:Make" is compared as "Make". A value that isn't a string, such as the number 0,
        // counts as saying something.
        if (names.contains(name) && !(it.value().isString() && it.value().toString().trimmed().isEmpty()))
            return true;
    }
    return false;
}

QByteArray pixels(const std::filesystem::path& path)
{
    return tool("convert", {QString::fromStdString(path), "-depth", "8", "rgba:-"});
}

QByteArray decodedFrames(const std::filesystem::path& path)
{
    // The question marks make both streams optional, so a silent video still passes.
    return tool("ffmpeg", {"-v", "error", "-i", QString::fromStdString(path), "-map", "0:v?", "-map", "0:a?", "-f",
                           "framemd5", "-"});
}

std::filesystem::path cleaned(const std::filesystem::path& source, const std::function<CleanOutput(ByteView)>& cleaner)
{
    // Numbers the outputs across the whole process, so cleaning one source twice gives two files.
    static std::atomic<int> counter{0};
    const auto destination =
        source.parent_path() / ("cleaned-" + std::to_string(++counter) + source.extension().string());
    const MappedFile mapped{source};
    cleaner(mapped.bytes()).write(source, destination);
    return destination;
}

} // namespace plivok::test
