#pragma once

#include "platform/desktop/Autostart.h"

#include <filesystem>

namespace plivok {

/// Whether the program starts when the owner logs in, as the first run needs it.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    [[nodiscard]] virtual bool enabled() const = 0;
    /// Asks for the start at login; answers whether it is on now. A failure is no error: it answers false.
    virtual bool enable() = 0;
};

/// The start at login through the session's autostart folder.
class AutostartLoginItem final : public LoginItem {
public:
    AutostartLoginItem(Autostart autostart, std::filesystem::path program, std::filesystem::path icon);

    [[nodiscard]] bool enabled() const override;
    bool enable() override;

private:
    Autostart autostart_;
    std::filesystem::path program_;
    std::filesystem::path icon_;
};

} // namespace plivok
