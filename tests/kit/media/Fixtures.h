#pragma once

#include "tests/kit/media/MediaFixtures.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <ostream>

namespace plivok::test {

/// A file made by ImageMagick's convert from `arguments`, the last of which names the output inside
/// a fresh folder.
std::filesystem::path image(const QStringList& arguments, const QString& name);

QByteArray readAll(const std::filesystem::path& path);
void writeAll(const std::filesystem::path& path, const QByteArray& bytes);

} // namespace plivok::test

/// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
