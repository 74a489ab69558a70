#pragma once

#include "app/menu/MenuModel.h"
#include "app/people/PeopleScreen.h"
#include "app/ui/MenuWindow.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace plivok {

class FloatingPanel;
class MenuDesktop;
class MenuStation;
class SendPanel;

/// The menu that hangs under the tray icon: a frameless tool window, not a popup, so it grabs nothing
/// and drags pass. It takes the keyboard when opened, closes when another program takes it, and
/// grows and shrinks with its content while keeping to the icon. Main thread.
class MenuPopover : public QObject {
    Q_OBJECT

public:
    /// `engine` has the shared controls installed and outlives the popover.
    MenuPopover(QQmlEngine& engine, MenuStation& station, MenuDesktop& desktop, Clock& clock,
                QObject* parent = nullptr);
    ~MenuPopover() override;

    /// Opens it hanging from `anchor`, the icon's place on screen (or where it was clicked).
    void open(const QRect& anchor);
    Q_SLOT void close();
    [[nodiscard]] bool isOpen() const { return open_; }
    /// Turns to a screen of the menu ("tabs", "devices"), open or not.
    void showScreen(const QString& screen);

    [[nodiscard]] MenuModel& model() { return model_; }
    /// Made anew when asked for after a closed menu gave its window back.
    [[nodiscard]] QQuickWindow& window();
    /// None until the first opening makes it.
    [[nodiscard]] QQuickItem* content() { return content_.get(); }
    /// The models of the screens that the menu's own model does not hold; a screen without one is not
    /// offered. Each reaches the content only through here: now, or when the first opening makes it.
    struct Screens {
        SendPanel* send = nullptr;
        PeopleScreen* people = nullptr;
    };
    void setScreens(Screens screens);

signals:
    void openChanged(bool open);

private:
    void makeWindow();
    void makeContent();
    /// Gives back the window, its items and what the engine and the allocator keep for them, once the
    /// menu has stayed closed a while; the next opening makes them again.
    void release();
    void resize(double height);
    void place();
    void lostFocus(int showing);
    /// The content's properties that hold the screens' models.
    [[nodiscard]] QVariantMap screenModels() const;

    QQmlEngine& engine_;
    std::unique_ptr<QQuickWindow> window_;
    FloatingPanel* panel_;
    MenuWindow menuWindow_;
    MenuModel model_;
    std::unique_ptr<QQuickItem> content_;
    QPointer<SendPanel> send_;
    QPointer<PeopleScreen> people_;
    Clock& clock_;
    Timer settling_;
    Timer releasing_;
    Timer trimming_;
    QRect anchor_;
    bool open_ = false;
    /// Counts the openings; and whether the current one has had the keyboard yet.
    int showing_ = 0;
    bool hadKeys_ = false;
    bool contentFailed_ = false;
};

} // namespace plivok
