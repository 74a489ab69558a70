#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace plivok {

class FloatingPanel;
class RwPaleta;

/// The console's card hanging under the tray icon, in a frameless tool window like the menu's. It
/// takes the keyboard when opened, so that Return opens the console, and goes when another program
/// takes it. Its main button puts it away and brings the console window up. Main thread.
class ReruvuPopover : public QObject {
    Q_OBJECT

public:
    /// `engine` has the console's controls installed; it, `reruvu` and `paleta` outlive the popover.
    /// `showWindow` brings the console window up.
    ReruvuPopover(QQmlEngine& engine, Reruvu& reruvu, RwPaleta& paleta, std::function<void()> showWindow,
                  QObject* parent = nullptr);
    ~ReruvuPopover() override;

    /// Opens it hanging from `anchor`, the icon's place on screen; nothing when it is open already.
    void open(const QRect& anchor);
    void close();
    [[nodiscard]] bool isOpen() const { return open_; }

signals:
    void openChanged(bool open);

private:
    /// The card's main button: it goes, and the window comes.
    Q_SLOT void openWindow();
    void makeContent();
    void place();

    QQmlEngine& engine_;
    Reruvu& reruvu_;
    RwPaleta& paleta_;
    std::function<void()> showWindow_;
    std::unique_ptr<QQuickWindow> window_;
    FloatingPanel* panel_;
    std::unique_ptr<QQuickItem> content_;
    QRect anchor_;
    bool open_ = false;
    bool hadKeys_ = false;
    int showing_ = 0;
};

} // namespace plivok
