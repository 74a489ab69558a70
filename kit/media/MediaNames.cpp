/*
 * Splits display names at their last dot and makes random file names that keep the extension.
 */
#include "kit/media/MediaNames.h"

#include <QUuid>

namespace plivok {

// "a.tar.gz" gives "gz"; "a" and "a." both give empty.
QString MediaNames::extension(const QString& name)
{
    const auto dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString MediaNames::baseName(const QString& name)
{
    const auto dot = name.lastIndexOf(u'.');
    // A dot at the front counts as part of the name, so ".profile" stays whole.
    if (dot <= 0)
        return name;
    return name.left(dot);
}

QString MediaNames::replacingExtension(const QString& name, const QString& extension)
{
    return baseName(name) + u'.' + extension;
}

QString MediaNames::uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::filesystem::path MediaNames::outputPath(const QString& name, const std::filesystem::path& folder)
{
    const QString ext = extension(name);
    // Without an extension no dot is added.
    const QString file = ext.isEmpty() ? uuid() : uuid() + u'.' + ext;
    return folder / file.toStdString();
}

} // namespace plivok
