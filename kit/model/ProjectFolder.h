#pragma once

#include "base/Json.h"

#include <QHash>
#include <QString>

#include <optional>

namespace plivok {

/// A project folder that the Mac offers for coding sessions, as carried on the local link.
struct ProjectFolder {
    /// The folder's absolute path.
    QString path;
    /// The name shown to the owner.
    QString display;
    std::optional<ReferenceTime> lastUsed;

    /// The last component of `path`, by which folders of equal recency are ordered.
    [[nodiscard]] QString name() const;

    static auto json()
    {
        return Json::fields(Json::field("path", &ProjectFolder::path), Json::field("display", &ProjectFolder::display),
                            Json::field("lastUsed", &ProjectFolder::lastUsed));
    }

    friend bool operator==(const ProjectFolder&, const ProjectFolder&) = default;
    friend size_t qHash(const ProjectFolder& folder, size_t seed = 0)
    {
        return qHashMulti(seed, folder.path, folder.display, folder.lastUsed ? folder.lastUsed->seconds : -1e300);
    }
};

} // namespace plivok
