/*
 * Tells the root view which layers to show, reading the model at each call and keeping no copy;
 * three of the model's signals are joined into one that makes the views ask again.
 */
#include "app/console/window/ReruvuWidokStan.h"

namespace plivok {

void ReruvuWidokStan::setReruvu(Reruvu* reruvu)
{
    if (reruvu_ == reruvu)
        return;
    if (reruvu_)
        disconnect(reruvu_, nullptr, this, nullptr);
    reruvu_ = reruvu;
    if (reruvu_)
        for (auto signal : {&Reruvu::stanChanged, &Reruvu::kartaChanged, &Reruvu::propozycjaChanged})
            connect(reruvu_, signal, this, &ReruvuWidokStan::changed);
    emit reruvuChanged();
    // The new model may already be in another state, which its own signals would not report.
    emit changed();
}

bool ReruvuWidokStan::panel() const
{
    return reruvu_ && reruvu_->stan().kind == ReruvuStan::Kind::otwarty;
}

QString ReruvuWidokStan::kartaId() const
{
    return karta() ? reruvu_->karta()->id.toString(QUuid::WithoutBraces) : QString();
}

} // namespace plivok
