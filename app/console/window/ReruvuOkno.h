#pragma once

#include "app/console/look/ReruvuBarwy.h"
#include "app/console/window/RwSchemat.h"
#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <memory>
#include <vector>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace plivok {

class ConsolePrompt;

/// The console's one window: an ordinary resizable window, made on first demand, centred, and made anew
/// after it was closed, with fresh view state. Its colours follow the desktop's colour scheme. Input in
/// it counts as the operator's activity; closing it ends an open or opening session. Main thread.
class ReruvuOkno : public QObject {
    Q_OBJECT

public:
    static constexpr QSize size{1368, 896};
    static constexpr QSize minimum{1120, 720};

    /// `engine` has the console's controls installed; it and `reruvu` outlive the window.
    ReruvuOkno(QQmlEngine& engine, Reruvu& reruvu, QObject* parent = nullptr);
    ~ReruvuOkno() override;

    /// The prompt that asks in this window; it must outlive the window.
    void setPytanie(ConsolePrompt* pytanie);

    /// Makes the window when there is none, and brings it to the front with the keyboard.
    void show();
    /// The palette of the desktop's colour scheme, which the console's card under the icon shares.
    [[nodiscard]] RwPaleta& paleta() { return paleta_; }
    /// None until the first show() and again once it was closed.
    [[nodiscard]] QQuickWindow* okno() const { return window_.get(); }

    /// What closing the window does to the model: an open or opening session ends, with the reason that
    /// says so, and a prompt that waits in the window ends as cancelled, that of a key being made too;
    /// the state of a closed console is left as it is.
    static void closed(Reruvu& reruvu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void make();
    /// Once the window has drawn what a new screen or a refresh brought, the script values that the
    /// screens let go are collected and the memory freed meanwhile goes back to the system.
    void watchForGivingBack();

    QQmlEngine& engine_;
    Reruvu& reruvu_;
    QPointer<ConsolePrompt> pytanie_;
    RwSchemat schemat_;
    RwPaleta paleta_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> root_;
    QTimer givingBack_;
    bool changedSinceGivenBack_ = false;
    /// Closed, and going once their close has been delivered.
    std::vector<QPointer<QObject>> closing_;
};

} // namespace plivok
