#include "app/menu/PlivArea.h"

#include <QMimeData>

namespace plivok {

PlivArea::PlivArea(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops, true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void PlivArea::setDestination(DropDestination* destination)
{
    if (destination == destination_)
        return;
    destination_ = destination;
    emit destinationChanged();
}

void PlivArea::setTargeted(bool targeted)
{
    if (targeted == targeted_)
        return;
    targeted_ = targeted;
    emit targetedChanged();
}

void PlivArea::dragEnterEvent(QDragEnterEvent* event)
{
    readable_ = destination_ && event->mimeData() && destination_->entered(*event->mimeData());
    setTargeted(readable_);
    if (readable_)
        event->setDropAction(Qt::CopyAction);
    event->setAccepted(readable_);
}

void PlivArea::dragMoveEvent(QDragMoveEvent* event)
{
    if (readable_)
        event->setDropAction(Qt::CopyAction);
    event->setAccepted(readable_);
}

void PlivArea::dragLeaveEvent(QDragLeaveEvent*)
{
    readable_ = false;
    setTargeted(false);
    if (destination_)
        destination_->left();
}

void PlivArea::dropEvent(QDropEvent* event)
{
    setTargeted(false);
    readable_ = false;
    // What the drop holds is read once more by whoever takes it, not here.
    const bool taken = destination_ && event->mimeData() && destination_->dropped(*event->mimeData());
    if (taken)
        event->setDropAction(Qt::CopyAction);
    event->setAccepted(taken);
}

} // namespace plivok
