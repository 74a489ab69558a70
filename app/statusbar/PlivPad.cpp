#include "app/statusbar/PlivPad.h"

#include "app/menu/PlivArea.h"
#include "platform/desktop/FloatingPanel.h"

#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace plivok {

PlivPad::PlivPad(DropDestination& destination) : destination_(&destination)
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
        painter.fillRect(rect(), QColor(255, 255, 255, 1));
    } else if (!beneath_.isNull()) {
        painter.drawPixmap(rect(), beneath_);
    }
}

void PlivPad::dragEnterEvent(QDragEnterEvent* event)
{
    readable_ = destination_ && event->mimeData() && destination_->entered(*event->mimeData());
    if (readable_)
        event->setDropAction(Qt::CopyAction);
    event->setAccepted(readable_);
}

void PlivPad::dragMoveEvent(QDragMoveEvent* event)
{
    if (readable_)
        event->setDropAction(Qt::CopyAction);
    event->setAccepted(readable_);
}

void PlivPad::dragLeaveEvent(QDragLeaveEvent*)
{
    readable_ = false;
    if (destination_)
        destination_->left();
}

void PlivPad::dropEvent(QDropEvent* event)
{
    readable_ = false;
    const bool taken = destination_ && event->mimeData() && destination_->dropped(*event->mimeData());
    if (taken)
        event->setDropAction(Qt::CopyAction);
    event->setAccepted(taken);
}

} // namespace plivok
