/*
 * Joins the drag watch, the icon's drop controller and the relay into one flow. When a sendable
 * drag starts, the watch's onChange lights the bar and opens the pad; when it ends, both are
 * undone. A drop goes through pliv_.pliv to the Outbox, and landed then brings up the send screen.
 * The relay can also begin the watch, for a drag it sees itself. The watch, the controller and the
 * relay share one test, sendable(), so they agree on what counts.
 */
#include "app/statusbar/IconDrops.h"

#include "app/menu/DropBoard.h"
#include "app/send/Outbox.h"
#include "app/statusbar/StatusBar.h"

#include <QCursor>

namespace plivok {

namespace {

bool sendable(const QMimeData& data)
{
    return PasteContent::read(DropBoard::of(data)).has_value();
}

/// What the watch reads of a drag before judging it: the lists of files, whose files must exist, and
/// the texts, which must not be blank. Every other type is judged by its name.
QStringList fetchedTypes()
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files"),
            QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain"), QStringLiteral("UTF8_STRING")};
}

} // namespace

// The lambdas capture the StatusBar itself, not the parameter `parts`, so they stay valid after
// the constructor returns.
IconDrops::IconDrops(Parts parts)
    : bar_(parts.bar),
      outbox_(parts.outbox),
      watch_(parts.clock, sendable, fetchedTypes()),
      pliv_({.clock = parts.clock,
             .engine = parts.engine,
             .iconFrame = [&bar = parts.bar] { return bar.item().geometry(); },
             .pocketOrigin =
                 [&bar = parts.bar](QSize size) {
                     return PopoverPlacement::place(bar.item().placementFor(QSizeF(size))).origin.toPoint();
                 },
             .trayShown = [] { return StatusItem::trayAvailable(); },
             .readable = sendable,
             .cursor = [] { return QPointF(QCursor::pos()); }}),
      relay_([this](const QMimeData& data) {
          if (!sendable(data))
              return false;
          watch_.begin();
          return true;
      })
{
    pliv_.hover = [this](bool over) { bar_.setDragOver(over); };
    pliv_.pliv = [this](const QMimeData& data) {
        watch_.end();
        return outbox_.take(DropBoard::of(data));
    };
    pliv_.landed = [show = std::move(parts.showSend)] {
        if (show)
            show();
    };
    watch_.onChange = [this](bool offered) {
        bar_.setDragOffer(offered);
        if (offered)
            pliv_.openPad();
        else
            pliv_.closePad();
    };
    // Started last, so a change reported at once already finds its handlers in place.
    watching_ = watch_.start();
}

IconDrops::~IconDrops()
{
    // Members are destroyed in reverse order, pliv_ before watch_, so a late report must no longer
    // reach the handler that uses pliv_.
    watch_.onChange = [](bool) {};
}

} // namespace plivok
