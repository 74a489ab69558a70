#pragma once

#include "app/shell/ShellPorts.h"
#include "app/ui/UiEnvironment.h"
#include "app/welcome/MacWelcome.h"

#include <filesystem>
#include <optional>

namespace plivok {

class Clock;
class LoginItem;
class Settings;
class Station;

/// The first-run decision over the Station and the settings, and the window for the card it chose.
class WelcomeFirstRun final : public ShellFirstRun {
public:
    struct Parts {
        Station& station;
        Settings& settings;
        LoginItem& login;
        Clock& clock;
        std::filesystem::path downloads;
        UiEnvironment::Services ui;
    };

    explicit WelcomeFirstRun(Parts parts) : parts_(std::move(parts)) {}

    Decision decide(bool afterHandoff) override;
    void markDone() override;
    std::unique_ptr<ShellWelcome> makeWindow(std::function<std::optional<QRect>()> iconFrame,
                                             std::function<void(bool)> highlight) override;

private:
    Parts parts_;
    std::optional<MacWelcomeStep> step_;
};

} // namespace plivok
