/*
 * Supplies the card of a single report group with its texts and flags, and turns its decisions
 * into command cards. Each reader looks the group up by id in the followed model at the moment of
 * the call, and answers with an empty or false value when it is not found. A new model, a new id
 * or a change in the model's reports raises changed, so QML reads the properties again. The
 * decision methods test the group once more and then go through prepare, which puts the finished
 * card on the model.
 */
#include "app/console/moderation/reports/RwZgloszenieStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/RwRules.h"
#include "app/console/moderation/RwKarty.h"
#include "app/console/moderation/RwReportKinds.h"
#include "app/console/moderation/reports/RwZgloszeniaEkranStan.h"
#include "base/Strings.h"

#include <ranges>

namespace plivok {

namespace {

constexpr int fanned = 5;
// The text shown by zablokuj spells out 30 days in words, so the two must change together.
constexpr int blockDays = 30;

QString day(UnixTime at)
{
    return rwDate(at.seconds, false, rwNow());
}

} // namespace

QString rwReportHeadline(const RwZgloszenia::Grupa& g)
{
    QString who;
    // The @name wins over the sender's key, and a group with neither still gets a full sentence.
    if (g.nazwa)
        who = u'@' + *g.nazwa;
    else if (g.nadawca)
        who = tx("nadawca %@", rwSenderShort(*g.nadawca));
    else
        who = tx("nieznany");
    auto sentence = rwReportKindLabel(g.rodzaj) + QStringLiteral(": ") + who;
    if (g.ile >= 2)
        sentence += QStringLiteral(", ") + rwCountedReports(g.ile);
    return sentence + u'.';
}

QString rwReportReasonPrompt(const RwZgloszenia::Grupa& g)
{
    const auto label = rwReportKindLabel(g.rodzaj).toLower();
    // One report gives "zgłoszenie: " and the label; three give the label, a comma and the count.
    if (g.ile < 2)
        return tx("zgłoszenie: %@", label);
    return label + QStringLiteral(", ") + rwCountedReports(g.ile);
}

void RwZgloszenieStan::setReruvu(Reruvu* reruvu)
{
    // When rwFollow answers false there is nothing to announce, so neither signal goes out.
    if (!rwFollow(this, reruvu_, reruvu, {&Reruvu::zgloszeniaChanged}, &RwZgloszenieStan::changed))
        return;
    emit reruvuChanged();
    emit changed();
}

void RwZgloszenieStan::setGrupa(const QString& grupa)
{
    if (grupa_ != grupa) {
        grupa_ = grupa;
        emit reruvuChanged();
        emit changed();
    }
}

const RwZgloszenia::Grupa* RwZgloszenieStan::group() const
{
    // Looked up afresh on each call: the pointer leads into the model's own data and must not be
    // kept past a change there.
    return rwGroupById(reruvu_, grupa_);
}

QString RwZgloszenieStan::naglowek() const
{
    const auto* g = group();
    return g ? rwReportHeadline(*g) : QString();
}

QString RwZgloszenieStan::pod() const
{
    const auto* g = group();
    return g ? tx("Pierwsze %@, ostatnie %@ o %@.", day(g->pierwsze), day(g->ostatnie), rwTime(g->ostatnie.seconds))
             : QString();
}

QStringList RwZgloszenieStan::opisy() const
{
    QStringList list;
    if (const auto* g = group())
        for (const auto& opis : g->opisy)
            list.append(tx("„%@”", opis));
    return list;
}

QVariant RwZgloszenieStan::widok() const
{
    const auto* g = group();
    if (!g || !g->widok)
        return {};
    QVariantList paczki;
    // Only the list is cut: with eight parcels it holds the first five, while the two figures
    // below come from the server's own hourly counts.
    for (const auto& paczka : g->widok->paczki | std::views::take(fanned))
        paczki.append(rwPaczkaMap(paczka));
    return QVariantMap{{QStringLiteral("paczki"), rwNumber(double(g->widok->paczki1H), 0)},
                       {QStringLiteral("skrzynki"), rwNumber(double(g->widok->skrzynki1H), 0)},
                       {QStringLiteral("lista"), paczki}};
}

QVariant RwZgloszenieStan::wizytowka() const
{
    const auto* g = group();
    if (!g || !g->karta)
        return {};
    const auto& k = *g->karta;
    // Without a display title the card is headed by the @name, which the small line repeats in
    // either case.
    return QVariantMap{{QStringLiteral("tytul"), k.wizytowka.value_or(u'@' + k.nazwa)},
                       {QStringLiteral("drobny"), tx("@%@, konto %@, od %@", k.nazwa, k.konto, day(k.od))}};
}

bool RwZgloszenieStan::otwarta() const
{
    const auto* g = group();
    return g && !g->zamkniete;
}

QString RwZgloszenieStan::zablokowany() const
{
    const auto* g = group();
    return g && g->nadawca && g->zablokowany ? tx("zablokowany do %@", day(g->zablokowany->koniec)) : QString();
}

bool RwZgloszenieStan::blokada() const
{
    const auto* g = group();
    // For a group with a known sender, either this is true or zablokowany has text; without a
    // sender neither offers anything.
    return g && g->nadawca && !g->zablokowany;
}

QString RwZgloszenieStan::usunTekst() const
{
    const auto* g = group();
    return g && g->nazwa ? tx("Usuń @%@", *g->nazwa) : QString();
}

bool RwZgloszenieStan::usunAlarm() const
{
    const auto* g = group();
    return g && g->rodzaj == u"podszywanie";
}

QString RwZgloszenieStan::decyzja() const
{
    const auto* g = group();
    // An open group has no decision to tell. A closed one without a recorded decision reads
    // "Zamknięte" and the day.
    if (!g || !g->zamkniete)
        return {};
    return tx("%@, %@.", g->decyzja.value_or(tx("Zamknięte")), day(*g->zamkniete));
}

void RwZgloszenieStan::prepare(const RwZgloszenia::Grupa& g, QString rodzaj, Json::Value dane, QString tytul,
                               QString opis, bool closesReport)
{
    auto karta = rwCommandCard(std::move(rodzaj), std::move(dane), std::move(tytul), std::move(opis));
    karta.powodPodpowiedz = rwReportReasonPrompt(g);
    // The suggested reason also fills the reason itself, so the card starts with one already in
    // place.
    karta.powod = karta.powodPodpowiedz;
    // The group's id on the card ties its closing to this command; a command that already names
    // the group leaves it out.
    if (closesReport)
        karta.zgloszenie = g.id;
    // Callers found g through reruvu_, so the model is there. g belongs to that model, so it is
    // read before the card is set.
    reruvu_->setKarta(std::move(karta));
}

void RwZgloszenieStan::zablokuj()
{
    const auto* g = group();
    // The buttons' conditions are tested again here, since QML can call this after the group has
    // changed; an existing block is not prepared twice.
    if (!g || g->zamkniete || !g->nadawca || g->zablokowany)
        return;
    prepare(*g, QStringLiteral("zablokuj_nadawce"), {{"nadawca", g->nadawca->toStdString()}, {"dni", blockDays}},
            tx("Zablokuj nadawcę %@", rwSenderShort(*g->nadawca)),
            tx("Przez 30 dni serwer nie przyjmie od tego klucza żadnej paczki. Zgłoszenie się zamknie."), true);
}

void RwZgloszenieStan::usunNazwe()
{
    const auto* g = group();
    if (!g || g->zamkniete || !g->nazwa)
        return;
    prepare(*g, QStringLiteral("usun_nazwe"), {{"nazwa", g->nazwa->toStdString()}}, tx("Usuń @%@", *g->nazwa),
            tx("Nazwa zniknie z konta i zostanie zastrzeżona na stałe. Zgłoszenie się zamknie."), true);
}

void RwZgloszenieStan::odrzuc()
{
    const auto* g = group();
    if (!g || g->zamkniete)
        return;
    // The group travels in the command itself, which closes it; nothing is closed after it.
    prepare(*g, QStringLiteral("zamknij_zgloszenie"), {{"zgloszenie", g->id.toStdString()}, {"decyzja", "odrzucone"}},
            tx("Odrzuć zgłoszenie"), tx("Nic się nie zmienia, zgłoszenie się zamyka."), false);
}

} // namespace plivok
