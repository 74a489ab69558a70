#pragma once

#include "kit/media/FileType.h"
#include "kit/model/ShareSource.h"

namespace plivok {

/// The type of a file to send: by the display name's extension, unless the table knows that only as plain
/// data; else by the file's own extension; else none. Nothing is asked of the host's type database.
[[nodiscard]] const FileType* contentType(const ShareSource& source);

} // namespace plivok
