/*
 * Turns the model's traffic record into the headline, tables and chart rows of the traffic screen.
 * The free functions do the arithmetic on the record they are given; the RwRuchStan getters look
 * up the current record and give an empty or false value when there is none. The class keeps no
 * results: a change in the model is passed on as changed, and each list is computed again when a
 * view reads it. Divisors are tested or raised to at least 1 first, so an empty period gives zero
 * shares.
 */
#include "app/console/statistics/RwRuchStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/RwPerLanguage.h"
#include "app/console/look/charts/RwRows.h"
#include "app/console/statistics/RwTerazStan.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plivok {

namespace {

QString percent(double value, int digits)
{
    return rwNumber(value, digits) + u'%';
}

// The last line serves "30d" and any period not named above it. Keep the cases in step with
// rwPeriodSpan, since the headline joins the two texts in one sentence.
QString comparison(const QString& okres)
{
    if (okres == u"1h")
        return tx("niż godzinę wcześniej");
    if (okres == u"24h")
        return tx("niż dobę wcześniej");
    if (okres == u"7d")
        return tx("niż w poprzednich 7 dniach");
    if (okres == u"12m")
        return tx("niż rok wcześniej");
    return tx("niż w poprzednich 30 dniach");
}

} // namespace

// An unknown period also reads as 30 days, as it does in comparison.
QString rwPeriodSpan(const QString& okres)
{
    if (okres == u"1h")
        return tx("Przez ostatnią godzinę");
    if (okres == u"24h")
        return tx("Przez ostatnią dobę");
    if (okres == u"7d")
        return tx("Przez 7 dni");
    if (okres == u"12m")
        return tx("Przez 12 miesięcy");
    return tx("Przez 30 dni");
}

QString rwTrafficHeadline(const RwRuch& ruch)
{
    QString sentence = rwPeriodSpan(ruch.okres) + u' ' + rwParcelCount(std::round(ruch.razem));
    // With nothing in the period before there is no ratio to take, so the sentence ends after the
    // count.
    if (ruch.poprzednio > 0) {
        // Rounded before the wording is chosen: 150 after 120 gives 25 and "więcej", while 1003
        // after 1000 gives 0.3, rounds to 0 and reads as unchanged.
        const auto change = rwWholeCount(std::round((ruch.razem / ruch.poprzednio - 1) * 100));
        QString clause;
        if (change > 0)
            clause = tx("o %lld% więcej %@", qint64(change), comparison(ruch.okres));
        else if (change < 0)
            clause = tx("o %lld% mniej %@", qint64(-std::max(change, -std::numeric_limits<std::int64_t>::max())),
                        comparison(ruch.okres));
        else
            clause = tx("tyle samo co wcześniej");
        sentence += QStringLiteral(", ") + clause;
    }
    return sentence + u'.';
}

QString rwTrafficSummary(const RwRuch& ruch)
{
    const QString through = rwBytes(ruch.przezSerwer);
    // A record with a container figure gets a line of labelled figures; one without it gets a
    // sentence. In both forms a missing median leaves its part out.
    if (ruch.doKontenera) {
        QString line = tx("Wgrano do S3 · %@   Przez serwer · %@", rwBytes(*ruch.doKontenera), through);
        if (ruch.medianaOdbioru)
            line += tx("   Mediana czasu odbioru · %@", rwDuration(*ruch.medianaOdbioru));
        return line;
    }
    if (ruch.medianaOdbioru)
        return tx("Przez serwer przeszło %@, połowa paczek jest odebrana w %@.", through,
                  rwDuration(*ruch.medianaOdbioru));
    return tx("Przez serwer przeszło %@.", through);
}

// The keys are looked up in the record's `drogi`, so they must match its spelling exactly. A route
// needs an entry here to appear in the table.
const std::vector<std::pair<QString, QString>>& rwRouteLabels()
{
    return rwPerLanguage<std::vector<std::pair<QString, QString>>>([] {
        return std::vector<std::pair<QString, QString>>{
            {QStringLiteral("own"), tx("Między własnymi urządzeniami")},
            {QStringLiteral("contact"), tx("Do kontaktów")},
            {QStringLiteral("find"), tx("Przez @nazwę")},
            {QStringLiteral("kod"), tx("Kodem do przeglądarki")},
            {QStringLiteral("invite"), tx("Zaproszenia")},
            {QStringLiteral("link"), tx("Przez link do wrzucania")},
            {QStringLiteral("www"), tx("Przez Zerez")},
        };
    });
}

// These keys also fix what rwTrafficOutcomes counts in its total, so adding or removing one
// changes the share of every other outcome.
std::vector<std::pair<QString, QString>> rwOutcomeLabels()
{
    return {
        {QStringLiteral("odebrane"), tx("Odebrane")},
        {QStringLiteral("odrzucone"), tx("Odrzucone przez odbiorcę")},
        {QStringLiteral("wygasle"), tx("Wygasły nieodebrane")},
        {QStringLiteral("porzucone"), tx("Porzucone")},
    };
}

QString rwPickupBucketLabel(std::size_t position)
{
    const auto& labels = rwPerLanguage<std::vector<QString>>([] {
        return std::vector<QString>{
            tx("do 10 s"), tx("do 30 s"), tx("do 1 min"), tx("do 5 min"), tx("do 15 min"),
            tx("do 1 h"),  tx("do 6 h"),  tx("do 24 h"),  tx("do 7 dni"), tx("dłużej"),
        };
    });
    // A position past the end takes the last label: 12 is lowered to 9 and gives "dłużej".
    return labels[std::min(position, labels.size() - 1)];
}

void RwRuchStan::setReruvu(Reruvu* reruvu)
{
    // The model's signal is tied straight to changed, as there is nothing kept to drop first. The
    // explicit emits below cover the switch of model itself.
    if (rwFollow(this, reruvu_, reruvu, {&Reruvu::ruchChanged}, &RwRuchStan::changed)) {
        emit reruvuChanged();
        emit changed();
    }
}

// Points into the model's record, so it holds only until that record changes; each getter fetches
// it afresh.
const RwRuch* RwRuchStan::record() const
{
    return reruvu_ && reruvu_->ruch() ? &*reruvu_->ruch() : nullptr;
}

QString RwRuchStan::zdanie() const
{
    const auto* r = record();
    return r ? rwTrafficHeadline(*r) : QString();
}

QString RwRuchStan::pod() const
{
    const auto* r = record();
    return r ? rwTrafficSummary(*r) : QString();
}

QVariantList rwTrafficRoutes(const RwRuch& ruch)
{
    const auto* r = &ruch;
    QVariantList list;
    for (const auto& [key, label] : rwRouteLabels()) {
        const auto found = r->drogi.find(key);
        // A known route that the record lacks gets no row, unlike the outcomes, which show a zero.
        if (found == r->drogi.end())
            continue;
        const auto& route = found->second;
        // The share is of the whole period, not of the listed routes, so the column may add up to
        // less than 100% when the record holds a route without a label. A route with 30 of 120
        // parcels gets 25%.
        const double share = r->razem > 0 ? route.suma * 100 / r->razem : 0;
        list.append(QVariantMap{{QStringLiteral("klucz"), key},
                                {QStringLiteral("nazwa"), label},
                                {QStringLiteral("seria"), rwPointsVariant(route.seria)},
                                {QStringLiteral("paczki"), rwNumber(route.suma, 0)},
                                {QStringLiteral("udzial"), percent(share, 0)},
                                {QStringLiteral("wczesniej"), rwNumber(route.poprzednio, 0)}});
    }
    return list;
}

// Two scales are used: the percentage is of all pickups, the bar height is against the fullest
// bucket. Counts of 30, 60 and 10 give 30%, 60% and 10%, with bars of 60, 120 and 20.
QVariantList rwTrafficPickup(const RwRuch& ruch)
{
    const auto* r = &ruch;
    QVariantList list;
    double sum = 0;
    // Starting at 1 keeps the height's division defined when every bucket is empty; the sum gets
    // the same floor after the loop.
    double most = 1;
    for (const double count : r->odbior) {
        sum += count;
        most = std::max(most, count);
    }
    sum = std::max(sum, 1.0);
    for (std::size_t i = 0; i < r->odbior.size(); ++i) {
        const double count = r->odbior[i];
        // An empty bucket still gets a bar of height 2, so that its place stays visible. The first
        // five buckets, up to "do 15 min", are the ones marked "mocny".
        list.append(QVariantMap{{QStringLiteral("udzial"), percent(100 * count / sum, 0)},
                                {QStringLiteral("wysokosc"), std::max(2.0, count * 120 / most)},
                                {QStringLiteral("mocny"), i < 5},
                                {QStringLiteral("etykieta"), rwPickupBucketLabel(i)}});
    }
    return list;
}

QVariantList rwTrafficOutcomes(const RwRuch& ruch)
{
    const auto* r = &ruch;
    QVariantList list;
    const auto labels = rwOutcomeLabels();
    // An outcome missing from the record counts as zero, so its row stays in the list.
    const auto countOf = [&](const QString& key) {
        const auto found = r->wyniki.find(key);
        return found == r->wyniki.end() ? 0.0 : found->second;
    };
    // Only the labelled outcomes are added up; any other key in the record affects neither the
    // total nor the shares.
    double total = 0;
    for (const auto& label : labels)
        total += countOf(label.first);
    // With no parcels at all the shares come out as zero and "zIle" is 1, so a view can divide
    // "ile" by it.
    total = std::max(total, 1.0);
    for (const auto& [key, label] : labels) {
        const double count = countOf(key);
        list.append(QVariantMap{{QStringLiteral("klucz"), key},
                                {QStringLiteral("nazwa"), label},
                                {QStringLiteral("wartosc"), rwNumber(count, 0)},
                                {QStringLiteral("udzial"), percent(100 * count / total, 1)},
                                {QStringLiteral("ile"), count},
                                {QStringLiteral("zIle"), total}});
    }
    return list;
}

QVariantList rwTrafficBrowsers(const RwRuch& ruch)
{
    const auto* r = &ruch;
    QVariantList list;
    // Copied out of the record because the rows are ordered by count, and the record itself must
    // stay as it is.
    std::vector<std::pair<QString, double>> entries(r->przegladarki.begin(), r->przegladarki.end());
    // Equal counts keep the names' order, so that the list does not shuffle between two answers.
    std::ranges::sort(entries, [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    double total = 0;
    for (const auto& entry : entries)
        total += entry.second;
    total = std::max(total, 1.0);
    for (const auto& [name, count] : entries) {
        // The first character as a reader sees it, so that a letter with its accent or a pair of
        // surrogates is raised whole.
        const QString first = Text::cutToGraphemes(name, 1);
        // The rest is cut by the length of the character before it was raised, since raising can
        // lengthen it: "ß" becomes "SS".
        const QString shown = first.toUpper() + name.mid(first.size());
        list.append(QVariantMap{{QStringLiteral("nazwa"), shown},
                                {QStringLiteral("ile"), rwNumber(count, 0)},
                                {QStringLiteral("udzial"), percent(100 * count / total, 0)}});
    }
    return list;
}

QVariantList RwRuchStan::drogi() const
{
    const auto* r = record();
    return r ? rwTrafficRoutes(*r) : QVariantList();
}

QVariantList RwRuchStan::odbior() const
{
    const auto* r = record();
    return r ? rwTrafficPickup(*r) : QVariantList();
}

QVariantList RwRuchStan::wyniki() const
{
    const auto* r = record();
    return r ? rwTrafficOutcomes(*r) : QVariantList();
}

QVariantList RwRuchStan::przegladarki() const
{
    const auto* r = record();
    return r ? rwTrafficBrowsers(*r) : QVariantList();
}

QVariantList RwRuchStan::urzadzenia() const
{
    const auto* r = record();
    if (!r)
        return {};
    const auto& u = r->urzadzenia;
    const auto figure = [](QString label, double value) {
        return QVariant(
            QVariantMap{{QStringLiteral("etykieta"), label}, {QStringLiteral("wartosc"), rwNumber(value, 0)}});
    };
    // Four separate counts, each over a longer span than the one before, so they are not parts of
    // a sum and carry no share.
    return {figure(tx("doba"), u.doba), figure(tx("tydzień"), u.tydzien), figure(tx("miesiąc"), u.miesiac),
            figure(tx("wszystkie"), u.wszystkie)};
}

QString RwRuchStan::konta() const
{
    const auto* r = record();
    return r ? tx("dziś %@ z %@ na dobę", rwNumber(r->konta.dzis, 0), rwNumber(r->konta.limit, 0)) : QString();
}

bool RwRuchStan::kontaAlarm() const
{
    const auto* r = record();
    // The alarm starts at four fifths of the daily limit, that value included: with a limit of
    // 100, 80 accounts raise it and 79 do not.
    return r && r->konta.dzis >= 0.8 * r->konta.limit;
}

QVariantList RwRuchStan::kontaSeria() const
{
    const auto* r = record();
    return r ? rwPointsVariant(r->konta.seria) : QVariantList();
}

// Asks the record for its period, not the model for the chosen one, so the answer fits the series
// on show even while another period is being fetched.
bool RwRuchStan::dni() const
{
    const auto* r = record();
    return r && (r->okres == u"7d" || r->okres == u"30d" || r->okres == u"12m");
}

} // namespace plivok
