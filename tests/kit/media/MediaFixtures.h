#pragma once

#include "kit/media/CleanOutput.h"
#include "kit/media/MappedFile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

namespace plivok::test {

/// Runs a public tool (convert, exiftool, ffmpeg) without a shell and gives its standard output; a
/// failing run fails the test with the tool's complaint.
QByteArray tool(const QString& program, const QStringList& arguments);

/// The path as tools take it on their command line.
QString text(const std::filesystem::path& path);

QByteArray readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const QByteArray& bytes);

/// Every tag exiftool finds, keyed "Group:Tag" (groups of the family that names the location, -G1).
QJsonObject tags(const std::filesystem::path& path);
/// True when any tag name (after the group) equals one of `names` and says something.
bool hasAnyTag(const QJsonObject& found, const QStringList& names);

/// Decoded pixels of every frame, 8-bit RGBA, as ImageMagick gives them.
QByteArray pixels(const std::filesystem::path& path);
/// A digest of every decoded audio and video frame, as ffmpeg gives it.
QByteArray decodedFrames(const std::filesystem::path& path);

/// Maps `source`, runs the cleaner on the mapping and writes its output next to it; gives the new file.
std::filesystem::path cleaned(const std::filesystem::path& source, const std::function<CleanOutput(ByteView)>& cleaner);

} // namespace plivok::test
