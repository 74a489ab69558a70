#pragma once

#include "base/RawValue.h"
#include "kit/model/ItemKind.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace plivok {

/// How a clean copy was made. The raw texts travel between the helper and its client.
enum class SanitizeRoute {
    untouched,   ///< copied byte for byte
    inPlace,     ///< a byte-level cleaner took the metadata out without touching the content
    imageIO,     ///< the image was copied without recompression, with only the kept metadata
    passthrough, ///< the tracks were copied unchanged into a new container with filtered metadata
    reencoded,   ///< the content was decoded and encoded anew
};

[[nodiscard]] QString toText(SanitizeRoute route);
[[nodiscard]] std::optional<SanitizeRoute> sanitizeRouteFromText(QStringView text);

/// A clean copy inside the caller's working folder, and how to send it.
struct SanitizedFile {
    std::filesystem::path url;
    QString name;
    QString type;
    ItemKind kind = ItemKind::file;
    SanitizeRoute route = SanitizeRoute::untouched;

    bool operator==(const SanitizedFile&) const = default;
};

} // namespace plivok
