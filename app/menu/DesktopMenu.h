#pragma once

#include "app/menu/MenuDesktop.h"

#include <filesystem>

namespace plivok {

class MediaHelper;
class Opener;
class SystemActions;

/// The menu's desktop: the file manager and handlers through the opener, the media helper for video
/// lengths, the Station's own switch for starting at login.
class DesktopMenu final : public MenuDesktop {
public:
    struct Parts {
        Opener& opener;
        SystemActions& actions;
        /// Nothing while the helper program cannot be had: videos then show no length.
        MediaHelper* media = nullptr;
        std::filesystem::path downloads;
    };

    explicit DesktopMenu(Parts parts);
    ~DesktopMenu() override;

    void open(const std::filesystem::path& file) override;
    void reveal(const std::filesystem::path& file) override;
    void openDownloads() override;
    [[nodiscard]] QMimeData* dragData(const Arrival& arrival) const override;
    Task<std::optional<double>> videoLength(std::filesystem::path file) override;
    [[nodiscard]] bool launchesAtLogin() const override;
    void setLaunchAtLogin(bool on) override;
    void quit() override;

private:
    Parts parts_;
    Scope scope_;
};

} // namespace plivok
