/*
 * Presents the model's open card to the view and writes the operator's edits back into it. The
 * card itself stays in the model; the only state held here besides the model pointer is
 * podpisuje_, true while a send is under way. Before an answer moznaPodpisac decides whether
 * podpisz may send; afterwards twarz reduces the answer to one of a few faces, and the result's
 * texts are chosen by that face. The getters refresh through the single signal changed.
 */
#include "app/console/window/commands/RwKartaPoleceniaStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/RwRules.h"
#include "base/Strings.h"
#include "base/Task.h"
#include "base/Text.h"
#include "kit/console/Reruvu.h"
#include "kit/console/ReruvuSigning.h"

namespace plivok {

namespace {

// Counted in graphemes, and inclusive: 200 fits, 201 brings the warning of zaDlugie.
constexpr qint64 receiptLimit = 200;

} // namespace

RwKartaPoleceniaStan::RwKartaPoleceniaStan(QObject* parent) : QObject(parent) {}

RwKartaPoleceniaStan::~RwKartaPoleceniaStan() = default;

void RwKartaPoleceniaStan::setReruvu(Reruvu* reruvu)
{
    // Besides the card, the rows of wiersze show the operator's name and key id, so changes of
    // either must refresh the view too.
    if (!rwFollow(this, reruvu_, reruvu, {&Reruvu::kartaChanged, &Reruvu::jaChanged, &Reruvu::kluczChanged},
                  &RwKartaPoleceniaStan::changed))
        return;
    emit reruvuChanged();
    emit changed();
}

bool RwKartaPoleceniaStan::obecna() const
{
    // The guard for the other getters: the card is optional, and they dereference it only after
    // this holds.
    return reruvu_ && reruvu_->karta();
}

QString RwKartaPoleceniaStan::tytul() const
{
    return obecna() ? reruvu_->karta()->tytul : QString();
}

QString RwKartaPoleceniaStan::opis() const
{
    return obecna() ? reruvu_->karta()->opis : QString();
}

QString RwKartaPoleceniaStan::powod() const
{
    return obecna() ? reruvu_->karta()->powod : QString();
}

void RwKartaPoleceniaStan::setPowod(const QString& powod)
{
    // An equal text is not written, so a field that hands back what it has just read causes no
    // further edit.
    if (obecna() && reruvu_->karta()->powod != powod)
        reruvu_->editKarta([&](Reruvu::KartaPolecenia& karta) { karta.powod = powod; });
}

bool RwKartaPoleceniaStan::maKwit() const
{
    // No value means that the card offers no receipt; an empty string is a receipt offered but not
    // yet written.
    return obecna() && reruvu_->karta()->naKwit.has_value();
}

QString RwKartaPoleceniaStan::naKwit() const
{
    return maKwit() ? *reruvu_->karta()->naKwit : QString();
}

void RwKartaPoleceniaStan::setNaKwit(const QString& naKwit)
{
    // A card that offers no receipt never gets one from here.
    if (maKwit() && *reruvu_->karta()->naKwit != naKwit)
        reruvu_->editKarta([&](Reruvu::KartaPolecenia& karta) { karta.naKwit = naKwit; });
}

QStringList RwKartaPoleceniaStan::zdania() const
{
    if (!obecna())
        return {};
    const auto& zdania = reruvu_->karta()->zdania;
    return QStringList(zdania.begin(), zdania.end());
}

QString RwKartaPoleceniaStan::zaDlugie() const
{
    const qint64 count = Text::graphemeCount(naKwit());
    if (!maKwit() || count <= receiptLimit)
        return {};
    return tx("Za długie: %lld z %lld znaków", count, receiptLimit);
}

QVariantList RwKartaPoleceniaStan::wiersze() const
{
    if (!obecna())
        return {};
    const auto& ja = reruvu_->ja();
    const auto& klucz = reruvu_->klucz();
    // Without a key the id is made from an empty string, and the row is shown all the same.
    const auto id = reruvuKeyIdDisplay(klucz ? reruvuKeyId(klucz->pub()) : QString());
    QVariantList rows{QVariant(QStringList{tx("Podpisuje"), tx("%@, klucz %@", ja ? ja->imie : QString(), id)})};
    if (reruvu_->karta()->dwaKlucze)
        rows.push_back(QStringList{tx("Drugi klucz"), tx("inny właściciel albo administrator")});
    return rows;
}

QString RwKartaPoleceniaStan::rodzajPodpisu() const
{
    // Goes by the prefix, so each kind that begins with "usun" gets the alarm button.
    return obecna() && reruvu_->karta()->rodzaj.startsWith(u"usun") ? QStringLiteral("alarm") : QStringLiteral("tusz");
}

bool RwKartaPoleceniaStan::moznaPodpisac() const
{
    // A send under way blocks a second one, and a card that has its answer is not signed again.
    if (!obecna() || podpisuje_ || reruvu_->karta()->wynik)
        return false;
    const auto& karta = *reruvu_->karta();
    // The receipt text is tested only when the card offers one; otherwise the reason alone
    // decides.
    return rwReasonReady(karta.powod) && (!karta.naKwit || rwReceiptText(*karta.naKwit));
}

QString RwKartaPoleceniaStan::twarz() const
{
    if (!obecna())
        return {};
    const auto& wynik = reruvu_->karta()->wynik;
    if (!wynik)
        return QStringLiteral("formularz");
    // A state outside these three falls through to "odrzucone", so the view never meets a face it
    // does not know.
    for (const auto* known : {"wykonane", "czeka", "przekazane"})
        if (wynik->stan == QLatin1String(known))
            return wynik->stan;
    return QStringLiteral("odrzucone");
}

QString RwKartaPoleceniaStan::wynik() const
{
    // Chosen by the face and not by the raw state, so that sentence and face agree. "formularz"
    // and the empty face give no sentence.
    const auto face = twarz();
    if (face == u"wykonane")
        return tx("Zrobione. Wpis jest w dzienniku.");
    if (face == u"czeka")
        return tx("Czeka na drugi klucz.");
    if (face == u"przekazane")
        return tx("Podpisane. Serwer Plivoka jeszcze nie odpowiedział, Reruvu spróbuje znowu.");
    if (face == u"odrzucone")
        return tx("Serwer odrzucił polecenie.");
    return {};
}

QString RwKartaPoleceniaStan::zgloszenieOtwarte() const
{
    // This face implies a card with an answer, so the card can be dereferenced below.
    if (twarz() != u"wykonane")
        return {};
    return reruvu_->karta()->zgloszenieOtwarte.value_or(QString());
}

QString RwKartaPoleceniaStan::linia() const
{
    // "czeka" comes only from an answer, so both the card and its wynik are present past this
    // point.
    if (twarz() != u"czeka")
        return {};
    // The line is pasted into a root shell: only an id of letters, digits, "-" and "_" goes into it.
    const auto& id = reruvu_->karta()->wynik->id;
    if (!RwPolecenie::isSafeId(id))
        return {};
    return tx("sudo plivok-serwer reruvu zatwierdz %@", id);
}

QString RwKartaPoleceniaStan::wygasa() const
{
    if (twarz() != u"czeka")
        return {};
    return tx("Wygasa o %@.", rwTime(reruvu_->karta()->wynik->wygasa.seconds));
}

void RwKartaPoleceniaStan::podpisz()
{
    // Asked again here, since the card may have changed after the view last read moznaPodpisac.
    if (!moznaPodpisac())
        return;
    // Set before the task is spawned, so that a second press finds moznaPodpisac false already.
    podpisuje_ = true;
    emit changed();
    // The command belongs to the session, not to this view: dismissing the card must not drop an answer
    // to a command the server may have carried out already. The model puts the card back with it. Whatever
    // the outcome (sent, refused, a cancelled prompt, a closed session) the card may be signed again
    // afterwards, if this view is still there to say so.
    reruvu_->spawn([](QPointer<RwKartaPoleceniaStan> self, Reruvu* model) -> Task<void> {
        // The lambda captures nothing: its parameters are copied into the coroutine's frame, while
        // captures would go with the temporary lambda at the first suspension. The view may be
        // gone after this wait, hence the QPointer.
        co_await model->sendCommand();
        if (self) {
            self->podpisuje_ = false;
            emit self->changed();
        }
    }(this, reruvu_));
}

void RwKartaPoleceniaStan::zamknij()
{
    // Only the card is taken away. podpisuje_ is left to the task that podpisz started, and stays
    // true until sendCommand has finished.
    if (reruvu_)
        reruvu_->setKarta(std::nullopt);
}

void RwKartaPoleceniaStan::wybierzZdanie(int index)
{
    if (!maKwit())
        return;
    const auto& zdania = reruvu_->karta()->zdania;
    // With three sentences 0 to 2 are taken; -1 and 3 do nothing.
    if (index < 0 || std::size_t(index) >= zdania.size())
        return;
    // Copied first, because zdania refers into the very card that editKarta is about to change.
    const auto zdanie = zdania[std::size_t(index)];
    reruvu_->editKarta([&](Reruvu::KartaPolecenia& karta) { karta.naKwit = zdanie; });
}

} // namespace plivok
