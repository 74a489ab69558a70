/*
 * Finds a source's type from its display name first and its path second.
 */
#include "kit/media/ShareSource.h"

#include "kit/media/MediaNames.h"

namespace plivok {

const FileType* ShareSource::contentType() const
{
    if (const FileType* byName = FileType::forExtension(MediaNames::extension(name));
        byName && byName->id != types::data)
        return byName;
    // Taking the filename first keeps a dot in a folder's name from counting.
    const QString pathExtension = MediaNames::extension(QString::fromStdString(url.filename().string()));
    if (!pathExtension.isEmpty())
        return FileType::forExtension(pathExtension);
    return nullptr;
}

} // namespace plivok
