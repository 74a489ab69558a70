/*
 * Lays a barely visible window over the icon so that drags there reach the destination through the
 * relay. showOver() and hideSoon() share wanted_, which holds the latest wish, and paintEvent()
 * draws either a near-clear fill or, without compositing, a picture of the screen beneath.
 */
#include "app/statusbar/PlivPad.h"

#include "platform/desktop/FloatingPanel.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace plivok {

PlivPad::PlivPad(DropDestination& destination) : relay_(&destination)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                   | Qt::NoDropShadowWindowHint | Qt::BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Plivok"));
    translucent_ = FloatingPanel::compositing();
    if (translucent_)
        setAttribute(Qt::WA_TranslucentBackground);
}

void PlivPad::showOver(const QRect& frame)
{
    wanted_ = true;
    if (isVisible() && geometry() == frame)
        return;
    // The picture is taken only while the pad is hidden, as otherwise it would show the pad
    // itself; a visible pad that moves keeps the old one.
    if (!translucent_) {
        auto* screen = QGuiApplication::screenAt(frame.center());
        beneath_ = screen && !isVisible()
                       ? screen->grabWindow(0, frame.x() - screen->geometry().x(), frame.y() - screen->geometry().y(),
                                            frame.width(), frame.height())
                       : beneath_;
    }
    setGeometry(frame);
    show();
    raise();
}

void PlivPad::hideSoon()
{
    wanted_ = false;
    // Hiding waits for the event loop, and a showOver() in between sets wanted_ again and keeps
    // the pad up.
    QTimer::singleShot(0, this, [this] {
        if (!wanted_)
            hide();
    });
}

void PlivPad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (translucent_) {
        // Nearly clear, yet there: a window of nothing at all lets the drag fall through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Source mode replaces the pixels, so repeated paints don't add up to a visible white.
        painter.fillRect(rect(), QColor(255, 255, 255, 1));
    } else if (!beneath_.isNull()) {
        painter.drawPixmap(rect(), beneath_);
    }
}

void PlivPad::dragEnterEvent(QDragEnterEvent* event)
{
    relay_.enter(event);
}

void PlivPad::dragMoveEvent(QDragMoveEvent* event)
{
    relay_.move(event);
}

void PlivPad::dragLeaveEvent(QDragLeaveEvent*)
{
    relay_.leave();
}

void PlivPad::dropEvent(QDropEvent* event)
{
    relay_.drop(event);
}

} // namespace plivok
