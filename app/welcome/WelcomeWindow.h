#pragma once

#include "app/ui/UiEnvironment.h"
#include "app/welcome/MacWelcomeFlow.h"
#include "app/welcome/WelcomeStage.h"
#include "base/Clock.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace plivok {

class FloatingPanel;

/// The first run's panel under the tray icon: the current card on the deck of those still due. The
/// card grows out of the icon when shown, shrinks back into it when put away, and the panel closes
/// once the flow ends. Owns the flow. Main thread.
class WelcomeWindow : public QObject {
    Q_OBJECT

public:
    /// The icon's place on screen, when it is known.
    using IconFrame = std::function<std::optional<QRectF>()>;
    using Highlight = std::function<void(bool)>;

    WelcomeWindow(std::unique_ptr<MacWelcomeFlow> flow, IconFrame iconFrame, Highlight highlight,
                  UiEnvironment::Services ui);
    ~WelcomeWindow() override;

    /// Brings the card out under the icon; nothing while the flow has no step or the card is out.
    void show();
    /// Sends the card back into the icon; the panel leaves the screen a moment later.
    void putAway();
    /// Takes the panel off the screen 0.5 s from now, unless the card came out again meanwhile.
    void orderOutLater();
    /// The end of the flow: the panel goes, then `onFinish` is told.
    void close(bool openMenu);
    /// The paste keystroke: ends the flow at the paste step and answers true; elsewhere false.
    bool handlePaste();

    /// Makes the cards known to QML engines; the window does it itself, a renderer of the cards alone
    /// calls it first.
    static void registerQml();
    /// Exactly Ctrl and V, with nothing else held and no Caps Lock.
    [[nodiscard]] static bool isPasteShortcut(const QKeyEvent& event);

    [[nodiscard]] MacWelcomeFlow& flow() const { return *flow_; }
    [[nodiscard]] WelcomeStage& stage() const { return *stage_; }
    const Highlight& highlight() const { return highlight_; }
    /// The panel, once the first show made it.
    [[nodiscard]] QQuickWindow* panel() const { return panel_.get(); }
    /// The panel's content, once it is made.
    [[nodiscard]] QQuickItem* content() const { return content_.get(); }

    /// Told once the panel has closed at the end of the flow; `true` asks for the menu.
    std::function<void(bool openMenu)> onFinish;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makePanel();
    /// Fits the panel to the card and its deck where nothing can show through the rest.
    void reshape();
    [[nodiscard]] QRectF iconRect() const;
    void later(Duration delay, std::function<void()> work);

    std::unique_ptr<MacWelcomeFlow> flow_;
    IconFrame iconFrame_;
    Highlight highlight_;
    Clock& clock_;
    std::unique_ptr<WelcomeStage> stage_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> panel_;
    std::unique_ptr<QQuickItem> content_;
    std::unique_ptr<FloatingPanel> floating_;
    std::vector<Timer> pending_;
};

} // namespace plivok
