#pragma once

#include "app/hub/Arrival.h"
#include "base/Task.h"

#include <filesystem>
#include <optional>

class QMimeData;

namespace plivok {

/// What the menu asks of the desktop: opening and showing files, drags, starting at login, quitting.
/// Main thread.
class MenuDesktop {
public:
    virtual ~MenuDesktop() = default;

    /// Opens the file in the handler of its type; a file that could run is only shown.
    virtual void open(const std::filesystem::path& file) = 0;
    /// Shows the file selected in the file manager.
    virtual void reveal(const std::filesystem::path& file) = 0;
    virtual void openDownloads() = 0;
    /// What a drag of the arrival out of the menu carries: the caller owns it.
    [[nodiscard]] virtual QMimeData* dragData(const Arrival& arrival) const = 0;
    /// A video's length in seconds; nothing when it cannot be read.
    virtual Task<std::optional<double>> videoLength(std::filesystem::path file) = 0;
    [[nodiscard]] virtual bool launchesAtLogin() const = 0;
    virtual void setLaunchAtLogin(bool on) = 0;
    virtual void quit() = 0;
};

} // namespace plivok
