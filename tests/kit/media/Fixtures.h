#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace plivok::test {

/// Runs a public tool (ImageMagick, ffmpeg, exiftool) and gives its standard output; fails the test
/// when it exits with an error.
QByteArray tool(const QString& program, const QStringList& arguments);

/// A file made by ImageMagick's convert from `arguments`, the last of which names the output inside
/// a fresh folder.
std::filesystem::path image(const QStringList& arguments, const QString& name);

QByteArray readAll(const std::filesystem::path& path);
void writeAll(const std::filesystem::path& path, const QByteArray& bytes);

} // namespace plivok::test
