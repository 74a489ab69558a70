#pragma once

#include "app/hub/StationPorts.h"

#include <functional>

namespace plivok {

class StatusBarFront;

/// Brings the menu up for the Station on the screen it asks for, through the tray's popover; without a
/// status bar there is nothing to bring up.
class ShellRevealer final : public Revealer {
public:
    explicit ShellRevealer(std::function<StatusBarFront*()> statusBar) : statusBar_(std::move(statusBar)) {}

    void reveal(Screen screen) override;

private:
    std::function<StatusBarFront*()> statusBar_;
};

} // namespace plivok
