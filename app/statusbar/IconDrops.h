#pragma once

#include "app/statusbar/EnterRelay.h"
#include "app/statusbar/IconPliv.h"
#include "platform/desktop/DragWatch.h"

#include <functional>
#include <memory>

class QQmlEngine;

namespace plivok {

class Outbox;
class StatusBar;

/// Dragging onto the tray icon, put together: the watch that notices a sendable drag anywhere, the
/// icon's offer look and its drop pad, the landing field under it, and the let-go handed to the
/// Outbox, after which the menu shows the send screen. Where the display or the tray gives no watch or
/// no place for the icon, none of this shows, and the open menu and the paste still take things.
/// Main thread.
class IconDrops {
public:
    struct Parts {
        StatusBar& bar;
        Outbox& outbox;
        QQmlEngine& engine;
        Clock& clock;
        /// Brings the menu up on its send screen.
        std::function<void()> showSend;
    };

    explicit IconDrops(Parts parts);
    ~IconDrops();

    [[nodiscard]] DragWatch& watch() { return watch_; }
    [[nodiscard]] IconPliv& pliv() { return pliv_; }
    /// Whether the display tells of drags at all.
    [[nodiscard]] bool watching() const { return watching_; }

private:
    StatusBar& bar_;
    Outbox& outbox_;
    DragWatch watch_;
    IconPliv pliv_;
    EnterRelay relay_;
    bool watching_ = false;
};

} // namespace plivok
