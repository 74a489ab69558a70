#pragma once

#include "platform/desktop/PopoverPlacement.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace plivok {

class TrayWatch;

/// Plivok's icon in the panel's tray. Trays that embed the icon tell where it is; those that only draw
/// it from a description over the bus do not, and then popovers hang from where it was last clicked, or
/// from the corner of the panel before any click. When the tray goes away or comes back, the log says so
/// once: without it nobody sees the icon.
class StatusItem : public QObject {
    Q_OBJECT

public:
    /// How the icon was clicked. `alternate` is Alt held or the middle button, for trays that report
    /// no modifiers; `command` is Ctrl held.
    struct Click {
        bool alternate = false;
        bool command = false;
        /// Where the pointer was.
        QPoint at;
    };

    explicit StatusItem(QObject* parent = nullptr);
    ~StatusItem() override;

    /// Whether any tray is there to show the icon; without one a second start opens the menu instead.
    [[nodiscard]] static bool trayAvailable();

    void setIcon(const QIcon& icon);
    void setToolTip(const QString& text);
    void setVisible(bool visible);
    [[nodiscard]] bool visible() const;

    /// The icon's place on screen, when the tray tells it.
    [[nodiscard]] std::optional<QRect> geometry() const;
    /// What popovers hang from: the icon, else the last click, else the corner of the panel.
    [[nodiscard]] QRect anchor() const;
    /// Everything PopoverPlacement needs to hang a window of `size` from the icon, on its screen.
    [[nodiscard]] PlacementRequest placementFor(const QSizeF& size) const;

signals:
    void clicked(const plivok::StatusItem::Click& click);

private:
    void activated(int reason);

    void trayChanged(bool present);

    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<TrayWatch> tray_;
    bool trayKnown_ = false;
    std::optional<QPoint> lastClick_;
};

} // namespace plivok
