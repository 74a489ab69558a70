#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the start-up builds and wires, each seen through the few calls it makes of it. The hub, the tray,
// the first run and the console fill these; one that is absent is simply not there.

namespace plivok {

/// The Station and its Postbox.
class ShellHub {
public:
    virtual ~ShellHub() = default;
    /// Brings the local listener up.
    virtual void startStation(bool restart) = 0;
    /// Brings the relay side up: keys, account and the parcel receiver.
    virtual void startPostbox() = 0;
    /// A `vesmarick:` link that is no console link.
    virtual void open(const QString& link) = 0;
    /// Tells its long work on the pool, a folder being packed, to give up, so that the quit, which waits
    /// for the pool, does not wait for it to finish.
    virtual void endWork() = 0;
};

class ShellWelcome;

/// The tray icon with its menu popover.
class ShellStatusBar {
public:
    virtual ~ShellStatusBar() = default;
    virtual void setItemVisible(bool visible) = 0;
    /// While it is set and has a step, a click on the icon shows or puts away the welcome window.
    virtual void setWelcome(ShellWelcome* welcome) = 0;
    virtual void openPopover() = 0;
    /// The icon's place on screen, when the tray tells it.
    [[nodiscard]] virtual std::optional<QRect> iconFrame() const = 0;
    virtual void highlight(bool on) = 0;
};

/// The first-run window.
class ShellWelcome {
public:
    virtual ~ShellWelcome() = default;
    virtual void show() = 0;
    /// When the first run ends; with true the menu should open.
    std::function<void(bool openMenu)> onFinish;
};

/// The first-run decision and its window.
class ShellFirstRun {
public:
    struct Decision {
        /// The first run was finished before.
        bool done = false;
        /// The permissions step was started before, so the listener may come up at once.
        bool permissionsAsked = false;
        /// A card is due.
        bool hasStep = false;
    };

    virtual ~ShellFirstRun() = default;
    /// With `afterHandoff`, the hello card counts as seen: the installer showed it.
    virtual Decision decide(bool afterHandoff) = 0;
    /// Records that the first run is over.
    virtual void markDone() = 0;
    /// The window over the flow made by the last decision; its permissions step starts the listener.
    virtual std::unique_ptr<ShellWelcome> makeWindow(std::function<std::optional<QRect>()> iconFrame,
                                                     std::function<void(bool)> highlight) = 0;
};

/// The installing start's only window.
class ShellInstaller {
public:
    virtual ~ShellInstaller() = default;
    virtual void show() = 0;
    /// Another installing start came while this one runs.
    virtual void bringForward() = 0;
};

/// The operators' console.
class ShellConsole {
public:
    virtual ~ShellConsole() = default;
    /// True when the link was the console's.
    virtual bool handleLink(const QString& link) = 0;
    /// Ends what the console stands up on the hub, before the hub goes; links are dropped after.
    virtual void stop() = 0;
};

} // namespace plivok
