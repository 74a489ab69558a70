#pragma once

#include "base/Clock.h"

#include <QString>
#include <QTimeZone>

#include <filesystem>
#include <functional>

namespace plivok {

/// The folder that holds one received parcel: the sender's name made safe, then the minute it came.
struct ReceivedFolder {
    /// "Biuro 2025-03-07 14.05", the time in `zone`.
    [[nodiscard]] static QString name(const QString& sender, WallTime at, const QTimeZone& zone);
    /// The name itself, else "name 2", "name 3", … whichever `exists` reports free first. Creates nothing.
    [[nodiscard]] static std::filesystem::path unique(const QString& name, const std::filesystem::path& parent,
                                                      const std::function<bool(const std::filesystem::path&)>& exists);
};

} // namespace plivok
