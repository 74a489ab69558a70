/*
 * Feeds the header of the working panel from the console model and passes its button presses back.
 * As in the sidebar, values are read from the model on demand and a single changed signal
 * announces them, while the actions do nothing without a model.
 */
#include "app/console/window/sidebar/RwPasekStan.h"

#include "base/Strings.h"

#include <algorithm>

namespace plivok {

void RwPasekStan::setReruvu(Reruvu* reruvu)
{
    if (reruvu_ == reruvu)
        return;
    if (reruvu_)
        disconnect(reruvu_, nullptr, this, nullptr);
    reruvu_ = reruvu;
    // These signals cover what the getters read: the screen, the message, the commands and the
    // periods. A getter that reads something else needs its signal added here.
    if (reruvu_)
        for (auto signal :
             {&Reruvu::ekranChanged, &Reruvu::komunikatChanged, &Reruvu::poleceniaChanged, &Reruvu::okresyChanged})
            connect(reruvu_, signal, this, &RwPasekStan::changed);
    emit reruvuChanged();
    emit changed();
}

QString RwPasekStan::tytul() const
{
    return reruvu_ ? ReruvuEkrany::title(reruvu_->ekran()) : QString();
}

QString RwPasekStan::komunikat() const
{
    return reruvu_ ? reruvu_->komunikat().value_or(QString()) : QString();
}

int RwPasekStan::czeka() const
{
    if (!reruvu_)
        return 0;
    return int(std::ranges::count_if(reruvu_->polecenia(), [](const RwPolecenie& p) { return p.stan == u"czeka"; }));
}

QString RwPasekStan::czekaTekst() const
{
    return tx("%lld poleceń czeka na drugi klucz", czeka());
}

bool RwPasekStan::beben() const
{
    if (!reruvu_)
        return false;
    // These are the screens of the first group in RwBokStan::groups, but the two lists are kept
    // separately.
    const auto ekran = reruvu_->ekran();
    return ekran == ReruvuEkran::teraz || ekran == ReruvuEkran::ruch || ekran == ReruvuEkran::maszyna;
}

QString RwPasekStan::okres() const
{
    return reruvu_ ? reruvu_->period(reruvu_->ekran()) : QString();
}

void RwPasekStan::odswiez()
{
    // The model's own: a refresh that the closing console outlasts still ends, and says so.
    if (reruvu_)
        reruvu_->spawn(reruvu_->refresh(false));
}

void RwPasekStan::zamknij()
{
    if (reruvu_)
        reruvu_->close(tx("Zamknięty ręcznie."));
}

void RwPasekStan::wybierzOkres(const QString& okres)
{
    if (reruvu_)
        reruvu_->setPeriod(okres);
}

} // namespace plivok
