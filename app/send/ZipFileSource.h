#pragma once

#include "app/send/ZipLibrary.h"
#include "base/FileStamp.h"

#include <filesystem>

namespace plivok {

/// The bytes of one regular file for an archive, read only as the archive is written. Opening never
/// waits: a file swapped for a pipe or a device since `stamp` was taken is refused, not read. A file that
/// is no longer the one stamped, or that ends sooner or later than its stamped size, fails the archive
/// with ZIP_ER_CHANGED; a failed read fails it with ZIP_ER_READ.
namespace ZipFileSource {

/// Null when libzip could not make the source.
[[nodiscard]] zip_source_t* make(const ZipLibrary& zip, zip_t* archive, const std::filesystem::path& file,
                                 const FileStamp& stamp);

} // namespace ZipFileSource

} // namespace plivok
