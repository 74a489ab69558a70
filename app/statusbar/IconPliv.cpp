#include "app/statusbar/IconPliv.h"

#include "app/statusbar/PlivPad.h"
#include "app/statusbar/Pocket.h"

#include <QTimer>

namespace plivok {

IconPliv::IconPliv(Parts parts) : parts_(std::move(parts)) {}

IconPliv::~IconPliv() = default;

double IconPliv::now() const
{
    return std::chrono::duration<double>(parts_.clock.uptime()).count();
}

Pocket& IconPliv::pocketMade()
{
    if (!pocket_)
        pocket_ = std::make_unique<Pocket>(parts_.engine, *this);
    return *pocket_;
}

void IconPliv::openPad()
{
    const auto frame = parts_.iconFrame ? parts_.iconFrame() : std::nullopt;
    if (!frame || frame->width() <= 0) {
        // A tray that draws the icon itself never says where it is, so nothing can lie over it nor
        // follow the pointer towards it: the field opens at once where the menu would hang, and stays
        // for the whole drag. Without any tray there is no icon to drop on.
        if (parts_.trayShown && parts_.trayShown())
            pocketMade().show(parts_.pocketOrigin(Pocket::size), now());
        return;
    }
    if (!pad_)
        pad_ = std::make_unique<PlivPad>(*this);
    pad_->showOver(*frame);
    if (tracker_.pending())
        return;
    tracking_.reset();
    tracker_ = parts_.clock.every(trackEvery, [this] { track(); });
    track();
}

void IconPliv::closePad()
{
    tracker_.cancel();
    if (pad_)
        pad_->hideSoon();
    if (pocket_)
        pocket_->close();
}

void IconPliv::track()
{
    const auto frame = parts_.iconFrame ? parts_.iconFrame() : std::nullopt;
    if (!frame || frame->width() <= 0)
        return;
    const double at = now();
    tracking_.sample(at, parts_.cursor());
    const QPointF centre = QRectF(*frame).center();
    if (pocket_ && pocket_->shown()) {
        if (tracking_.closes(at, centre, pocket_->frame(), pocket_->shownAt()))
            pocket_->close();
    } else if (tracking_.opens(at, centre)) {
        pocketMade().show(parts_.pocketOrigin(Pocket::size), at);
    }
}

bool IconPliv::entered(const QMimeData& data)
{
    const bool sendable = parts_.readable(data);
    hover(sendable);
    pocketMade().setLit(sendable);
    return sendable;
}

void IconPliv::left()
{
    hover(false);
    if (pocket_)
        pocket_->setLit(false);
}

bool IconPliv::dropped(const QMimeData& data)
{
    const bool taken = accept(data);
    ended();
    return taken;
}

void IconPliv::ended()
{
    left();
    if (opening_)
        QTimer::singleShot(0, this, [this] { land(); });
}

bool IconPliv::accept(const QMimeData& data)
{
    hover(false);
    if (!parts_.readable(data) || !pliv(data))
        return false;
    opening_ = true;
    landing_ = parts_.clock.after(landAfter, [this] { land(); });
    return true;
}

void IconPliv::land()
{
    // Whichever comes first, the end of the drag or the delay, shows the screen; the other does nothing.
    if (!opening_)
        return;
    opening_ = false;
    landing_.cancel();
    landed();
}

} // namespace plivok
