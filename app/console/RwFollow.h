#pragma once

#include "kit/console/Reruvu.h"

#include <QPointer>

#include <initializer_list>

namespace plivok {

/// Points a view's model at `model` and has each of the model's `followed` signals emit the view's `changed`;
/// what tied the view to the model it held before goes. False, with nothing done, when the view holds
/// `model` already.
template <class View>
bool rwFollow(View* view, QPointer<Reruvu>& held, Reruvu* model, std::initializer_list<void (Reruvu::*)()> followed,
              void (View::*changed)())
{
    if (held == model)
        return false;
    if (held)
        QObject::disconnect(held, nullptr, view, nullptr);
    held = model;
    if (model)
        for (const auto signal : followed)
            QObject::connect(model, signal, view, changed);
    return true;
}

} // namespace plivok
