/*
 * Keeps one threshold's editor: `zmien()` copies the current value into the field, and `dalej()`
 * turns the field into a card.
 */
#include "app/console/moderation/abuse/RwProgStan.h"

#include "app/console/moderation/abuse/RwNaduzyciaStan.h"

namespace plivok {

void RwProgStan::setReruvu(Reruvu* reruvu)
{
    if (reruvu_ == reruvu)
        return;
    reruvu_ = reruvu;
    emit reruvuChanged();
}

void RwProgStan::zmien()
{
    // Copied at opening only, so a later change of `teraz` does not overwrite what is being typed.
    wartosc_ = QString::number(teraz_);
    otwarte_ = true;
    emit formChanged();
}

void RwProgStan::dalej()
{
    if (!reruvu_)
        return;
    auto karta = rwThresholdCard(nazwa_, tytul_, teraz_, wartosc_);
    // A refused value leaves the editor open.
    if (!karta)
        return;
    otwarte_ = false;
    emit formChanged();
    reruvu_->setKarta(std::move(*karta));
}

} // namespace plivok
