/*
 * Passes Qt's drag events from the item through a relay to a destination. The relay asks the
 * destination on entry, remembers the answer for the moves that follow, and forgets it on leave or
 * drop. The item keeps the relay's answer as `targeted` for QML.
 */
#include "app/menu/PlivArea.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace plivok {

bool DropRelay::enter(QDragEnterEvent* event)
{
    readable_ = destination_ && event->mimeData() && destination_->entered(*event->mimeData());
    if (readable_)
        event->setDropAction(Qt::CopyAction);
    // Plain acceptance keeps the copy action set above; acceptProposedAction() would put the
    // source's own proposal back.
    event->setAccepted(readable_);
    return readable_;
}

void DropRelay::move(QDragMoveEvent* event)
{
    if (readable_)
        event->setDropAction(Qt::CopyAction);
    // Answers from what enter() found, so the data is not examined again at every move.
    event->setAccepted(readable_);
}

void DropRelay::leave()
{
    readable_ = false;
    if (destination_)
        destination_->left();
}

bool DropRelay::drop(QDropEvent* event)
{
    // The destination decides anew here; the answer from enter() is not consulted.
    readable_ = false;
    // What the drop holds is read once more by whoever takes it.
    const bool taken = destination_ && event->mimeData() && destination_->dropped(*event->mimeData());
    if (taken)
        event->setDropAction(Qt::CopyAction);
    event->setAccepted(taken);
    return taken;
}

PlivArea::PlivArea(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops, true);
    setAcceptedMouseButtons(Qt::NoButton);
}

void PlivArea::setDestination(DropDestination* destination)
{
    if (destination == relay_.destination())
        return;
    relay_.setDestination(destination);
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
    setTargeted(relay_.enter(event));
}

void PlivArea::dragMoveEvent(QDragMoveEvent* event)
{
    relay_.move(event);
}

void PlivArea::dragLeaveEvent(QDragLeaveEvent*)
{
    setTargeted(false);
    relay_.leave();
}

void PlivArea::dropEvent(QDropEvent* event)
{
    // Cleared before the destination acts, so the highlight is off by the time a taken drop
    // changes the screen.
    setTargeted(false);
    relay_.drop(event);
}

} // namespace plivok
