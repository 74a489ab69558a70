#pragma once

#include "base/Json.h"
#include "kit/relay/UploadQueueing.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// "prepared.json" in a share's folder: written last by a preparation, it lists every object of the
/// share, so the objects can be queued again without preparing them twice. File names are relative to
/// the folder the marker lies in.
class PreparedMarker {
public:
    struct Entry {
        std::int64_t object = 0;
        QString file;
        std::int64_t size = 0;

        static auto json()
        {
            return Json::fields(Json::field("object", &Entry::object), Json::field("file", &Entry::file),
                                Json::field("size", &Entry::size));
        }
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    [[nodiscard]] static std::filesystem::path path(const std::filesystem::path& folder)
    {
        return folder / "prepared.json";
    }

    /// Replaces any marker in one step. Throws PrivateFileError.
    static void write(const std::vector<Entry>& entries, const std::filesystem::path& folder);
    /// The objects by number, their files in `folder`; nothing when there is no marker, it does not read,
    /// or it names a file anywhere but directly in `folder` (this is logged).
    [[nodiscard]] static std::optional<std::vector<UploadItem>> read(const std::filesystem::path& folder);
    /// The objects the entries name, in their order, their files in `folder`.
    [[nodiscard]] static std::vector<UploadItem> items(const std::vector<Entry>& entries,
                                                       const std::filesystem::path& folder);
};

} // namespace plivok
