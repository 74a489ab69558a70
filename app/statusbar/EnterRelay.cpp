#include "app/statusbar/EnterRelay.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QWidget>

namespace plivok {

namespace {

/// The toolkit's own window for an icon that the tray embeds.
bool isTrayIcon(const QObject* object)
{
    return object && object->isWidgetType() && qstrcmp(object->metaObject()->className(), "QSystemTrayIconSys") == 0;
}

} // namespace

EnterRelay::EnterRelay(std::function<bool(const QMimeData&)> entered) : entered_(std::move(entered))
{
    // The icon's window comes and goes with the tray: it is looked for whenever a window shows.
    qApp->installEventFilter(this);
    find();
}

EnterRelay::~EnterRelay()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void EnterRelay::find()
{
    if (icon_)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isTrayIcon(widget)) {
            icon_ = widget;
            widget->setAcceptDrops(true);
            return;
        }
}

bool EnterRelay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && !icon_ && isTrayIcon(watched))
        find();
    if (event->type() == QEvent::DragEnter && watched == icon_) {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        const bool sendable = enter->mimeData() && entered_ && entered_(*enter->mimeData());
        if (sendable)
            enter->setDropAction(Qt::CopyAction);
        enter->setAccepted(sendable);
        return true;
    }
    return false;
}

} // namespace plivok
