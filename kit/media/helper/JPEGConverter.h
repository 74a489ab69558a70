#pragma once

#include "kit/media/JPEGConverterError.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

namespace plivok {

/// Turns a HEIF photo into a JPEG for readers that take nothing else. A change of format only: the
/// picture keeps its Exif block, colour profile and XMP.
class JPEGConverter {
public:
    /// The new file and its display name; none when the photo is not HEIF and goes as it is. Never
    /// overwrites: a name already taken in `folder` goes into a fresh sub-folder. Throws
    /// JPEGConverterError, or std::filesystem::filesystem_error when that sub-folder cannot be made.
    [[nodiscard]] static std::optional<std::pair<std::filesystem::path, QString>>
    convertToJPEG(const std::filesystem::path& file, const QString& name, const std::filesystem::path& folder);
};

} // namespace plivok
