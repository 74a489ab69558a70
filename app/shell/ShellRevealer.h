#pragma once

#include "app/hub/StationPorts.h"
#include "app/shell/ShellPorts.h"

#include <functional>

namespace plivok {

/// Brings the menu up for the Station, through the tray's popover when there is a tray.
class ShellRevealer final : public Revealer {
public:
    explicit ShellRevealer(std::function<ShellStatusBar*()> statusBar) : statusBar_(std::move(statusBar)) {}

    void reveal(Screen) override
    {
        if (auto* bar = statusBar_ ? statusBar_() : nullptr)
            bar->openPopover();
    }

private:
    std::function<ShellStatusBar*()> statusBar_;
};

} // namespace plivok
