#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QRegion;
class QWindow;

namespace plivok {

/// Makes a window a panel that floats over everything: frameless, out of the task list, placed exactly
/// where it is told. It is a tool window and no popup, so it grabs neither pointer nor keyboard and
/// drags pass through to it. Apply it before the window is first shown.
class FloatingPanel : public QObject {
    Q_OBJECT

public:
    enum class Keys {
        never,     ///< never takes the focus, not even when clicked
        whenAsked, ///< takes the keyboard when takeKeys() is called, such as for Escape and paste
    };

    FloatingPanel(QWindow& window, Keys keys);

    /// Shows the window with its top-left corner at `origin`, without taking the focus from anyone.
    void showAt(const QPointF& origin);
    void hide();
    /// Gives the window the keyboard, when it was made to take keys.
    void takeKeys();
    /// Keeps only `devicePixels` of the window, for drawing and for the pointer alike: how a panel
    /// without a compositor gets round corners. Given in the display's own pixels, so an outline stays
    /// smooth at any scale. Nothing where the display has no shaped windows.
    void setShape(const QRegion& devicePixels);

    /// Whether corners may be transparent: only a running compositor blends them with what lies below;
    /// without one, content must paint its corners opaque.
    [[nodiscard]] bool translucent() const { return translucent_; }

    /// Whether a compositing manager runs on the display.
    [[nodiscard]] static bool compositing();

private:
    QPointer<QWindow> window_;
    Keys keys_;
    bool translucent_ = false;
};

} // namespace plivok
