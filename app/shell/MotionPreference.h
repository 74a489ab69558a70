#pragma once

#include <QByteArray>

#include <filesystem>
#include <optional>

namespace plivok {

/// Whether the owner asked the desktop for less motion: the desktop's settings portal when it answers,
/// else the toolkit setting that desktops write for it. Asked once at start, before any window shows.
class MotionPreference {
public:
    MotionPreference() = delete;

    /// `configHome` is the XDG config folder.
    [[nodiscard]] static bool reduced(const std::filesystem::path& configHome);
    /// What a toolkit `settings.ini` says of animations: true when it turns them off.
    [[nodiscard]] static std::optional<bool> reducedIn(const QByteArray& settings);
};

} // namespace plivok
