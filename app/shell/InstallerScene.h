#pragma once

#include "app/shell/InstallerModel.h"
#include "base/Clock.h"
#include "base/Task.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QScreen;

namespace plivok {

class FloatingPanel;
class Installer;
class StatusItem;

/// The one window of an installing start: the card in the middle of the screen. Installing copies the
/// bundle into place, lets the card fly into a temporary tray icon, starts the installed copy with the
/// hand-over and quits once that copy runs. Closing, by the card or the window manager, quits at once,
/// unless an installation is under way.
/// Main thread.
class InstallerScene : public QObject {
    Q_OBJECT

public:
    struct Services {
        Installer& installer;
        Clock& clock;
        /// The engine the window's QML runs in, readied for the shared controls.
        QQmlEngine& engine;
        bool reduceMotion = false;
        /// Ends the application.
        std::function<void()> quit;
    };

    static constexpr QSizeF windowSize{510, 836};
    static constexpr QPointF cardOffset{70, 150};

    explicit InstallerScene(Services services);
    ~InstallerScene() override;

    [[nodiscard]] InstallerModel& model() { return *model_; }
    [[nodiscard]] QQuickWindow* window() const { return window_.get(); }
    [[nodiscard]] QQuickItem* stage() const { return stage_.get(); }

    void show();

public slots:
    /// Starts an installation unless one is under way.
    void install();
    /// Quits unless an installation is under way.
    void close();
    /// Another start of the installer: the card comes to the front, unless it is away on its flight.
    void bringForward();

public:
    /// The window's top-left corner for a screen whose free area is `available`.
    [[nodiscard]] static QPointF windowOrigin(const QRectF& available);
    /// Where the card flies when the tray does not tell where its icon is: near the screen's top-right
    /// corner, where trays usually sit.
    [[nodiscard]] static QRectF fallbackTarget(const QRectF& screen);

protected:
    /// Closing the window, as the window manager does, is the card's close.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Task<void> run();
    Task<void> fly();
    void failAfterCopy();
    void bringBack();

    Services services_;
    InstallerModel* model_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> stage_;
    std::unique_ptr<FloatingPanel> panel_;
    std::unique_ptr<StatusItem> item_;
    std::unique_ptr<QQuickWindow> flightWindow_;
    std::unique_ptr<QQuickItem> flightStage_;
    std::unique_ptr<FloatingPanel> flightPanel_;
    Scope scope_;
};

} // namespace plivok
