#pragma once

#include "kit/media/FileType.h"
#include "kit/media/ItemKind.h"

#include <QString>

#include <filesystem>

namespace plivok {

/// A file to be sent: where it is, the name it travels under, and what kind of item it is.
struct ShareSource {
    std::filesystem::path url;
    QString name;
    ItemKind kind = ItemKind::file;

    /// The type by the display name's extension, unless the table knows that only as plain data; else
    /// by the file's own extension; else none. Nothing is asked of the host's type database.
    [[nodiscard]] const FileType* contentType() const;
};

} // namespace plivok
