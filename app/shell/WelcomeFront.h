#pragma once

#include "app/shell/ShellPorts.h"
#include "app/statusbar/StatusBar.h"

#include <memory>

namespace plivok {

class WelcomeWindow;

/// The first-run window as the start-up and the status bar see it. The status bar holds its side
/// weakly, so it lets go when the window goes.
class WelcomeFront final : public ShellWelcome {
public:
    explicit WelcomeFront(std::unique_ptr<WelcomeWindow> window);
    ~WelcomeFront() override;

    void show() override;
    /// What the status bar holds while the window hangs at the icon.
    [[nodiscard]] std::shared_ptr<StatusBar::Welcome> atIcon() const { return atIcon_; }
    [[nodiscard]] WelcomeWindow& window() const { return *window_; }

private:
    class AtIcon;

    std::unique_ptr<WelcomeWindow> window_;
    std::shared_ptr<StatusBar::Welcome> atIcon_;
};

} // namespace plivok
