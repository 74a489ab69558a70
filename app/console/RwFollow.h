#pragma once

#include "kit/console/Reruvu.h"

#include <QObject>
#include <QPointer>

#include <initializer_list>

namespace plivok {

/// Points a screen's adapter at another model: it stops listening to the one it held and announces
/// `changed` whenever one of the `watched` signals of the new one fires. False when it already held `next`.
template <class View>
bool rwFollow(View* view, QPointer<Reruvu>& held, Reruvu* next, std::initializer_list<void (Reruvu::*)()> watched)
{
    if (held == next)
        return false;
    if (held)
        QObject::disconnect(held, nullptr, view, nullptr);
    held = next;
    if (held)
        for (auto signal : watched)
            QObject::connect(held, signal, view, &View::changed);
    emit view->reruvuChanged();
    emit view->changed();
    return true;
}

} // namespace plivok
