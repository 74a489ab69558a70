#pragma once

#include "app/hub/StationPorts.h"
#include "platform/desktop/Autostart.h"

#include <filesystem>

namespace plivok {

/// Starting at login through the session's XDG autostart entry, which starts `program`.
class AutostartLoginStart final : public LoginStart {
public:
    AutostartLoginStart(Autostart autostart, std::filesystem::path program, std::filesystem::path icon)
        : autostart_(std::move(autostart)), program_(std::move(program)), icon_(std::move(icon))
    {
    }

    [[nodiscard]] bool enabled() const override { return autostart_.enabled(); }
    void enable() override { autostart_.enable(program_, icon_); }
    void disable() override { autostart_.disable(); }
    [[nodiscard]] std::filesystem::path folder() const override { return autostart_.file().parent_path(); }

private:
    Autostart autostart_;
    std::filesystem::path program_;
    std::filesystem::path icon_;
};

} // namespace plivok
