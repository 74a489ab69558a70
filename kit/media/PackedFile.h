#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>

namespace plivok {

/// A smaller lossless form of a share object, written beside it.
struct PackedFile {
    std::filesystem::path url;
    int64_t size = 0;
    QString enc;    ///< "jxl-jpeg", "jxl-png" or "deflate"
    QString sha256; ///< unpadded base64url digest of what the reader must end up with

    bool operator==(const PackedFile&) const = default;
};

} // namespace plivok
