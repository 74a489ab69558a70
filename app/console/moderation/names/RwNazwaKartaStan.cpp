/*
 * Reads the open @name from the model afresh for each property and turns each decision into a
 * command card put back on the model. No copy of the name is kept here: when the model reports a
 * change, a single signal makes the view read everything again. The three decisions go through
 * prepare, which sets the card and sends nothing itself.
 */
#include "app/console/moderation/names/RwNazwaKartaStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/moderation/RwKarty.h"
#include "app/console/moderation/RwReportKinds.h"
#include "app/console/moderation/names/RwNazwyEkranStan.h"
#include "base/Strings.h"
#include "base/Text.h"

namespace plivok {

namespace {

// Sent as the number of days in zastrzez, whose two texts spell out 90 themselves, so all three
// have to change together.
constexpr int reservedDays = 90;

// Marks belong to whole graphemes, and rwSpellingDifference splits the name in the same way, so
// both lists have one length and share the index. The added @ is in the shown name but not among
// the letters.
QVariantMap spelling(const QString& label, const QString& own, const QString& other)
{
    const auto characters = Text::graphemes(own);
    const auto marked = rwSpellingDifference(own, other);
    QVariantList letters;
    for (qsizetype i = 0; i < characters.size(); ++i)
        letters.append(
            QVariantMap{{QStringLiteral("z"), characters[i]}, {QStringLiteral("rozny"), bool(marked[std::size_t(i)])}});
    return {
        {QStringLiteral("etykieta"), label}, {QStringLiteral("nazwa"), u'@' + own}, {QStringLiteral("znaki"), letters}};
}

} // namespace

void RwNazwaKartaStan::setReruvu(Reruvu* reruvu)
{
    if (!rwFollow(this, reruvu_, reruvu, {&Reruvu::nazwaChanged}, &RwNazwaKartaStan::changed))
        return;
    emit reruvuChanged();
    emit changed();
}

// Points into what the model holds, so it is fetched again in each call and must not be kept past
// a change of the model.
const RwNazwa* RwNazwaKartaStan::card() const
{
    return reruvu_ && reruvu_->nazwa() ? &*reruvu_->nazwa() : nullptr;
}

QString RwNazwaKartaStan::wizytowka() const
{
    const auto* k = card();
    return k ? k->wizytowka.value_or(QString()) : QString();
}

QString RwNazwaKartaStan::nazwa() const
{
    const auto* k = card();
    return k ? u'@' + k->nazwa : QString();
}

QString RwNazwaKartaStan::drobny() const
{
    const auto* k = card();
    return k ? tx("konto %@, od %@", k->konto, rwDate(k->od.seconds, true, rwNow())) : QString();
}

QVariantList RwNazwaKartaStan::porownanie() const
{
    const auto* k = card();
    if (!k || !k->podobna || !k->podobna->jak)
        return {};
    const auto& jak = *k->podobna->jak;
    // Called once each way round, because a row marks just its own characters: "anna" against
    // "ana" marks one n, while "ana" against "anna" marks nothing.
    return {spelling(tx("Nowsza"), k->nazwa, jak), spelling(tx("Starsza"), jak, k->nazwa)};
}

QString RwNazwaKartaStan::zastrzezona() const
{
    // A resemblance without a name to compare means a reserved one, so this text and the
    // comparison rows never appear together.
    const auto* k = card();
    return k && k->podobna && !k->podobna->jak ? tx("Ta @nazwa przypomina nazwę zastrzeżoną dla obsługi lub serwera.")
                                               : QString();
}

QVariantList RwNazwaKartaStan::zgloszenia() const
{
    QVariantList rows;
    if (const auto* k = card())
        for (const auto& zgl : k->zgloszenia)
            rows.append(
                QVariantMap{{QStringLiteral("id"), zgl.id},
                            {QStringLiteral("dzien"), rwDate(zgl.at.seconds, false, rwNow())},
                            {QStringLiteral("rodzaj"), rwReportKindLabel(zgl.rodzaj)},
                            {QStringLiteral("stan"), zgl.stan == u"otwarte" ? tx("Otwarte") : tx("Zamknięte")}});
    return rows;
}

void RwNazwaKartaStan::prepare(QString rodzaj, Json::Value dane, QString tytul, QString opis)
{
    // Uses the model without a test of its own: callers come here only after card() returned a
    // name, which it cannot do without a model.
    reruvu_->setKarta(rwCommandCard(std::move(rodzaj), std::move(dane), std::move(tytul), std::move(opis)));
}

void RwNazwaKartaStan::zostaw()
{
    if (const auto* k = card())
        prepare(QStringLiteral("zostaw_nazwe"), {{"nazwa", k->nazwa.toStdString()}}, tx("Zostaw @%@", k->nazwa),
                tx("Nazwa zostaje na koncie. Decyzja trafi do dziennika."));
}

void RwNazwaKartaStan::zastrzez()
{
    if (const auto* k = card())
        prepare(QStringLiteral("zastrzez_nazwe"), {{"nazwa", k->nazwa.toStdString()}, {"dni", reservedDays}},
                tx("Usuń @%@ i zastrzeż na 90 dni", k->nazwa),
                tx("Nazwa od razu zniknie z konta. Przez 90 dni nikt nie zarejestruje jej ani równoważnej pisowni."));
}

void RwNazwaKartaStan::usun()
{
    if (const auto* k = card())
        prepare(QStringLiteral("usun_nazwe"), {{"nazwa", k->nazwa.toStdString()}}, tx("Usuń @%@", k->nazwa),
                tx("Nazwa zniknie z konta. Nikt nie zarejestruje jej ani równoważnej pisowni, również w przyszłości."));
}

} // namespace plivok
