/*
 * Backs the account screen: it takes a query and a reason, has Reruvu look the account up, and
 * formats what comes back for QML. The look-up returns nothing here; its result arrives through
 * `kontoChanged`, which is passed on as `changed` and makes the view read the properties again.
 * The device and deletion commands work on the account then held and put the typed reason on their
 * cards.
 */
#include "app/console/moderation/accounts/RwKontaEkranStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/RwRules.h"
#include "app/console/moderation/RwKarty.h"
#include "base/Strings.h"

#include <algorithm>
#include <ranges>

namespace plivok {

namespace {

// Caps the parcels shown by `paczki()`; the record may hold more.
constexpr int shownParcels = 4;

} // namespace

// A query of blanks alone counts as empty. What makes a reason sufficient is left to
// `rwReasonReady`.
bool rwMayOpenAccount(const QString& q, const QString& powod)
{
    return !rwTrimmedSpaces(q).isEmpty() && rwReasonReady(powod);
}

// Both signals are needed after a switch, since the account shown belongs to the Reruvu that was
// replaced.
void RwKontaEkranStan::setReruvu(Reruvu* reruvu)
{
    if (!rwFollow(this, reruvu_, reruvu, {&Reruvu::kontoChanged}, &RwKontaEkranStan::changed))
        return;
    emit reruvuChanged();
    emit changed();
}

void RwKontaEkranStan::setQ(const QString& q)
{
    // Announcing only real changes keeps a field bound both ways from triggering itself again.
    if (q_ != q) {
        q_ = q;
        emit wpisChanged();
    }
}

void RwKontaEkranStan::setPowod(const QString& powod)
{
    if (powod_ != powod) {
        powod_ = powod;
        emit wpisChanged();
    }
}

// Null without a Reruvu or an account. Callers that get a pointer may therefore use `reruvu_`
// unchecked, but must not keep the pointer, as the account belongs to Reruvu.
const RwKonto* RwKontaEkranStan::konto() const
{
    return reruvu_ && reruvu_->konto() ? &*reruvu_->konto() : nullptr;
}

QString RwKontaEkranStan::tytul() const
{
    const auto* k = konto();
    return k ? tx("Konto %@", k->konto) : QString();
}

QString RwKontaEkranStan::drobny() const
{
    const auto* k = konto();
    if (!k)
        return {};
    // Collected first and joined last, so a missing date leaves no stray comma: names "ala" and
    // "ola" alone give "@ala, @ola".
    QStringList parts;
    if (k->od)
        parts.append(tx("od %@", rwDate(k->od->seconds, true, rwNow())));
    for (const auto& nazwa : k->nazwy)
        parts.append(u'@' + nazwa);
    return parts.join(QStringLiteral(", "));
}

QVariantList RwKontaEkranStan::miarki() const
{
    const auto* k = konto();
    if (!k)
        return {};
    const auto gauge = [](const QString& label, double ile, double zIle) {
        return QVariantMap{{QStringLiteral("etykieta"), label},
                           {QStringLiteral("tekst"), tx("%@ z %@", rwBytes(ile), rwBytes(zIle))},
                           {QStringLiteral("ile"), ile},
                           {QStringLiteral("zIle"), zIle}};
    };
    // The monthly gauge comes first, then the one for a single moment. The raw numbers travel
    // beside the text so that the view can draw the proportion.
    return {gauge(tx("W tym miesiącu"), k->miesiac, k->limitMiesiac), gauge(tx("Na raz"), k->naRaz, k->limitNaRaz)};
}

QVariantList RwKontaEkranStan::urzadzenia() const
{
    QVariantList list;
    if (const auto* k = konto())
        for (const auto& device : k->urzadzenia) {
            // Unwraps the time to plain seconds while keeping "no time known" as an empty
            // optional, which `rwAgo` receives as such.
            const auto ostatnio = device.ostatnio ? std::optional(device.ostatnio->seconds) : std::nullopt;
            list.append(QVariantMap{{QStringLiteral("nazwa"), device.nazwa},
                                    {QStringLiteral("kiedy"), rwAgo(ostatnio, rwNow())}});
        }
    return list;
}

QString RwKontaEkranStan::kontakty() const
{
    const auto* k = konto();
    return k ? rwNumber(double(k->kontakty), 0) : QString();
}

QVariantList RwKontaEkranStan::paczki() const
{
    QVariantList list;
    // Takes the first ones in the record's own order; nothing is sorted here, and a shorter list
    // is shown whole.
    if (const auto* k = konto())
        for (const auto& paczka : k->paczki | std::views::take(shownParcels))
            list.append(rwPaczkaMap(paczka));
    return list;
}

QVariantList RwKontaEkranStan::historia() const
{
    QVariantList list;
    if (const auto* k = konto())
        for (const auto& wpis : k->historia)
            list.append(QVariantMap{{QStringLiteral("n"), qlonglong(wpis.n)},
                                    {QStringLiteral("dzien"), rwDate(wpis.at.seconds, false, rwNow())},
                                    {QStringLiteral("imie"), wpis.imie},
                                    {QStringLiteral("tekst"), wpis.tekst}});
    return list;
}

void RwKontaEkranStan::otworz()
{
    if (!reruvu_ || !mozna())
        return;
    // The look-up is handed to Reruvu to run, so the account must not be expected right after this
    // call.
    reruvu_->spawn(reruvu_->lookUpAccount(rwTrimmedSpaces(q_), rwTrimmedSpaces(powod_)));
}

// Shared by both commands below, because `rwCommandCard` leaves the reason empty.
ReruvuKarta RwKontaEkranStan::card(QString rodzaj, Json::Value dane, QString tytul, QString opis) const
{
    auto karta = rwCommandCard(std::move(rodzaj), std::move(dane), std::move(tytul), std::move(opis));
    // The reason goes onto the card as typed; only the look-up trims it.
    karta.powodPodpowiedz = powod_;
    karta.powod = powod_;
    return karta;
}

void RwKontaEkranStan::odlacz(const QString& urzadzenie)
{
    const auto* k = konto();
    // The name comes from a row on screen; if the account shown has changed since, it may no
    // longer have such a device, and then no card is prepared.
    if (!k || std::ranges::none_of(k->urzadzenia, [&](const auto& device) { return device.nazwa == urzadzenie; }))
        return;
    reruvu_->setKarta(card(QStringLiteral("odlacz_urzadzenie"), {{"urzadzenie", urzadzenie.toStdString()}},
                           tx("Odłącz %@", urzadzenie),
                           tx("To urządzenie przestanie odbierać i wysyłać paczki. Może dołączyć znowu.")));
}

void RwKontaEkranStan::usun()
{
    const auto* k = konto();
    // The command reaches the account through its first device: without one there is nothing to delete by.
    if (!k || k->urzadzenia.empty())
        return;
    // Relies on the check above: `front()` on an empty list is undefined behaviour. The title
    // names the account although the command names the device.
    const auto& first = k->urzadzenia.front().nazwa;
    reruvu_->setKarta(card(QStringLiteral("usun_konto"), {{"urzadzenie", first.toStdString()}},
                           tx("Usuń konto %@", k->konto),
                           tx("Znikną urządzenia, paczki, kontakty i @nazwy tego konta.")));
}

} // namespace plivok
