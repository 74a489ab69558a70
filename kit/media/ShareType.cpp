/*
 * Looks up a source's type by display name, then by the file's own name.
 */
#include "kit/media/ShareType.h"

#include "kit/media/MediaNames.h"

namespace plivok {

const FileType* contentType(const ShareSource& source)
{
    // No match and plain data both fall through to the path's extension.
    if (const FileType* byName = FileType::forExtension(MediaNames::extension(source.name));
        byName && byName->id != types::data)
        return byName;
    const QString pathExtension = MediaNames::extension(QString::fromStdString(source.url.filename().string()));
    if (!pathExtension.isEmpty())
        return FileType::forExtension(pathExtension);
    return nullptr;
}

} // namespace plivok
