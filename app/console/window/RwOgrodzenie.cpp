#include "app/console/window/RwOgrodzenie.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace plivok {

namespace {

bool within(const QQuickItem* item, const QQuickItem* area)
{
    return item && (item == area || area->isAncestorOf(item));
}

} // namespace

RwOgrodzenie::~RwOgrodzenie()
{
    if (window_)
        window_->removeEventFilter(this);
}

void RwOgrodzenie::setObszar(QQuickItem* obszar)
{
    if (obszar_ == obszar)
        return;
    if (obszar_)
        disconnect(windowChange_);
    obszar_ = obszar;
    if (obszar_)
        windowChange_ = connect(obszar_.data(), &QQuickItem::windowChanged, this, &RwOgrodzenie::watch);
    watch();
    emit obszarChanged();
}

void RwOgrodzenie::setCzynne(bool czynne)
{
    if (czynne_ == czynne)
        return;
    czynne_ = czynne;
    watch();
    emit czynneChanged();
}

void RwOgrodzenie::watch()
{
    QQuickWindow* window = czynne_ && obszar_ ? obszar_->window() : nullptr;
    if (window == window_)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    // The filter installed last is asked first, so the layer that came up last leads.
    if (window_)
        window_->installEventFilter(this);
}

QQuickItem* RwOgrodzenie::next(QQuickItem* area, QQuickItem* from, bool forward)
{
    if (!area)
        return nullptr;
    if (!from)
        from = area;
    // The window's chain goes round once at most; outside the area it is only passed through.
    QQuickItem* at = from;
    for (int steps = 0; steps < 100000; ++steps) {
        QQuickItem* step = at->nextItemInFocusChain(forward);
        if (!step || step == at)
            return nullptr;
        if (within(step, area) && step != area)
            return step;
        if (step == from)
            return nullptr;
        at = step;
    }
    return nullptr;
}

bool RwOgrodzenie::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_.data() || event->type() != QEvent::KeyPress || !obszar_ || !czynne_)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool backward =
        key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (!backward && key->key() != Qt::Key_Tab)
        return false;
    QQuickItem* now = window_->activeFocusItem();
    if (within(now, obszar_)) {
        // The keys go up from the control that holds them to the first item that moves the focus by Tab,
        // or to the window's own content; a control's own order (say, from a field to the button after
        // it) stands as long as the step it takes by itself stays inside.
        QQuickItem* mover = now;
        while (mover && !mover->activeFocusOnTab() && mover != window_->contentItem())
            mover = mover->parentItem();
        if (mover && mover != obszar_ && within(mover, obszar_)
            && within(mover->nextItemInFocusChain(!backward), obszar_))
            return false;
    }
    if (QQuickItem* to = next(obszar_, within(now, obszar_) ? now : obszar_.data(), !backward))
        to->forceActiveFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    event->accept();
    return true;
}

} // namespace plivok
