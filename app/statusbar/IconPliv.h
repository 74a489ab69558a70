#pragma once

#include "app/menu/PlivArea.h"
#include "app/statusbar/PlivTracking.h"
#include "base/Clock.h"

#include <QPointF>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace plivok {

class Pocket;
class PlivPad;

/// The icon as a place to drop things on: while a sendable drag goes on, an invisible pad lies over the
/// icon and the pointer is followed, and when it comes near or moves fast towards the icon a small
/// landing field opens under it. Where the tray does not tell the icon's place, the field opens at
/// once where the menu hangs and stays until the drag ends. The pad and the field hand every drag to
/// this one controller, which lights the field, reports hovering and gives a let-go to the intake.
/// Main thread.
class IconPliv final : public DropDestination {
    Q_OBJECT

public:
    struct Parts {
        Clock& clock;
        QQmlEngine& engine;
        /// The icon's place on screen; none where the tray does not tell it.
        std::function<std::optional<QRect>()> iconFrame;
        /// Where the landing field goes to hang from the icon, or, where the tray does not tell the
        /// icon's place, from the last click on it or the panel's corner.
        std::function<QPoint(QSize)> pocketOrigin;
        /// Whether a tray shows the icon at all.
        std::function<bool()> trayShown;
        /// Whether the drag holds something the intake can read.
        std::function<bool(const QMimeData&)> readable;
        std::function<QPointF()> cursor;
    };

    /// Sixty times a second.
    static constexpr Duration trackEvery{1000 / 60};
    static constexpr Duration landAfter = std::chrono::milliseconds{400};

    explicit IconPliv(Parts parts);
    ~IconPliv() override;

    /// Something sendable is over the pad or the field, or no longer is.
    std::function<void(bool)> hover = [](bool) {};
    /// The intake: true when it took the drop.
    std::function<bool(const QMimeData&)> pliv = [](const QMimeData&) { return false; };
    /// Once after each let-go the intake took.
    std::function<void()> landed = [] {};

    void openPad();
    void closePad();
    /// One step of following the pointer.
    void track();

    bool entered(const QMimeData& data) override;
    void left() override;
    bool dropped(const QMimeData& data) override;
    /// The let-go: true when the intake took it.
    bool accept(const QMimeData& data);

    [[nodiscard]] Pocket* pocket() const { return pocket_.get(); }
    [[nodiscard]] PlivPad* pad() const { return pad_.get(); }
    [[nodiscard]] bool tracking() const { return tracker_.pending(); }

private:
    [[nodiscard]] double now() const;
    [[nodiscard]] Pocket& pocketMade();
    void ended();
    void land();

    Parts parts_;
    std::unique_ptr<PlivPad> pad_;
    std::unique_ptr<Pocket> pocket_;
    PlivTracking tracking_;
    Timer tracker_;
    Timer landing_;
    bool opening_ = false;
};

} // namespace plivok
