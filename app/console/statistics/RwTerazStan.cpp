/*
 * Turns the model's live record into the strings, lists and maps that the views bind to. The
 * getters read the record through record() at the time of the call and give an empty result while
 * there is none; the period comes from the model itself and needs no record. Only the rate tiles
 * are kept: kafle() builds them on the first request, and renew() drops them before it emits
 * changed. The free functions hold no state, so the headline and the storage sections depend on
 * their argument alone.
 */
#include "app/console/statistics/RwTerazStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/RwRules.h"
#include "app/console/look/charts/RwWykresModel.h"
#include "base/Checked.h"
#include "base/Strings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace plivok {

std::int64_t rwWholeCount(double value)
{
    try {
        // Cutting towards zero makes 2.9 into 2 and -2.9 into -2.
        return roundTo<std::int64_t>(value, Rounding::towardZero);
    } catch (const ArithmeticError& error) {
        if (error.which() == ArithmeticError::Case::notFinite)
            return 0;
        // The number is finite but too large for 64 bits, so its sign alone picks the end: 1e30
        // gives the maximum, -1e30 the minimum.
        return value < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
}

namespace {

// The two amounts go out twice, as readable text in value and as raw numbers in ile and zIle. The
// caller decides the alarm, since for some gauges a high reading is bad and for free space a low
// one.
RwStorageLine gauge(QString title, double used, double limit, bool alarm, std::optional<double> prog = {})
{
    RwStorageLine line;
    line.kind = RwStorageLine::Kind::gauge;
    line.text = std::move(title);
    line.value = tx("%@ z %@", rwBytes(used), rwBytes(limit));
    line.alarm = alarm;
    line.ile = used;
    line.zIle = limit;
    line.prog = prog;
    return line;
}

// The kind stays at the struct's default, Kind::note.
RwStorageLine note(QString text, bool alarm = false)
{
    RwStorageLine line;
    line.text = std::move(text);
    line.alarm = alarm;
    return line;
}

// The caller formats liczba itself; ile is the bare count from which RwStolUklad::tyl derives the
// back cards, so 12 gives two of them. It travels as a double, the type that tyl takes.
QVariantMap deck(const QString& liczba, const QString& podpis, const QString& stopka, std::int64_t ile)
{
    return {{QStringLiteral("liczba"), liczba},
            {QStringLiteral("podpis"), podpis},
            {QStringLiteral("stopka"), stopka},
            {QStringLiteral("ile"), double(ile)}};
}

// Takes the first `most` parcels in the list's order; a shorter list goes out whole.
QVariantList parcels(const std::vector<RwPaczka>& list, std::size_t most)
{
    QVariantList out;
    for (std::size_t i = 0; i < list.size() && i < most; ++i)
        out.append(rwPaczkaMap(list[i]));
    return out;
}

} // namespace

QString rwLiveHeadline(const RwTeraz& teraz)
{
    const auto& paczki = teraz.paczki;
    // The container's form comes before the check for an empty table, so with a container both
    // counts are shown even when they are 0.
    if (teraz.miejsce.kontener)
        return tx("Wgrywanie · %lld   Do odbioru · %lld", paczki.ileWgrywa, paczki.ileCzeka);
    // The download figure is a double and is cut before it is added, so 0.9 downloads with no
    // upload count as nothing on the way.
    const std::int64_t onTheirWay = rwCountSum(rwWholeCount(paczki.odbiera), paczki.ileWgrywa);
    if (onTheirWay == 0 && paczki.ileCzeka == 0)
        return tx("Stół jest pusty: nic nie jest w drodze.");
    const QString waiting = rwCounted(paczki.ileCzeka, tx("%lld czeka na odbiór", qint64(paczki.ileCzeka)));
    return tx("%@ w drodze, %@.", rwParcelCount(double(onTheirWay)), waiting);
}

// The order of the sections is the order in which they are pushed: the container if there is one,
// then the disk and the shared limit, which are there in either case.
std::vector<RwStorageSection> rwStorageSections(const RwTeraz::Miejsce& m)
{
    std::vector<RwStorageSection> sections;
    if (const auto& k = m.kontener) {
        RwStorageSection box{rwContainerLabel(*k), 10, {}};
        // Reaching the limit is enough for the alarm: 10 used of 10 raises it, and so does 0 of 0.
        auto limit = gauge(tx("Limit paczek"), k->wykorzystane, k->limit, k->wykorzystane >= k->limit);
        limit.help = tx("Limit obejmuje też miejsce zarezerwowane na czas wgrywania. Paczki z kodem na 5 minut "
                        "liczą się w połowie.");
        box.lines.push_back(std::move(limit));
        RwStorageLine caption;
        caption.kind = RwStorageLine::Kind::caption;
        caption.text = tx("%@ · wgrano %@", rwParcelCount(double(k->paczki)), rwBytes(k->wgrane));
        box.lines.push_back(std::move(caption));
        // One of three notes is shown. The switched-off state wins over the way of downloading,
        // and it alone of the three carries the alarm.
        if (!k->wlaczony)
            // Shown as it stands in either language.
            box.lines.push_back(note(QStringLiteral("Obsługa S3 jest wyłączona."), true));
        else if (k->przegladarka)
            box.lines.push_back(note(tx("Pobieranie w przeglądarce z S3.")));
        else
            box.lines.push_back(note(tx("Pobieranie w przeglądarce przez serwer.")));
        // One count above 0 brings the line with both, so the other may read 0.
        if (k->usuwanie > 0 || k->kopie > 0)
            box.lines.push_back(note(tx("Do usunięcia · %lld   Kopie · %lld", k->usuwanie, k->kopie)));
        sections.push_back(std::move(box));
    }
    RwStorageSection disk{tx("Dysk serwera"), 14, {}};
    disk.lines.push_back(gauge(tx("Limit paczek"), m.paczki, m.limit, m.paczki >= m.limit));
    // Free space needs both readings; with either one missing the gauge and the reserve line are
    // left out together.
    if (m.dyskWolny && m.dyskRazem) {
        // Here the first amount is what is left, not what is used, so the alarm is for a low
        // reading. It starts a quarter above the reserve: with a reserve of 20 it is raised below
        // 25 free, and exactly 25 does not raise it yet.
        disk.lines.push_back(
            gauge(tx("Wolne miejsce"), *m.dyskWolny, *m.dyskRazem, 1.25 * m.minWolne > *m.dyskWolny, m.minWolne));
        disk.lines.push_back(note(tx("Rezerwa na dysku · %@", rwBytes(m.minWolne))));
    }
    sections.push_back(std::move(disk));
    RwStorageSection others{tx("Od innych osób"), 10, {}};
    others.lines.push_back(gauge(tx("Wspólny limit"), m.obcy, m.limitObcy, m.obcy >= m.limitObcy));
    others.lines.push_back(note(tx("Liczą się tu paczki od kontaktów, paczki wysłane przez @nazwę lub zaproszenie "
                                   "i to, co wgrano przez linki do wgrywania.")));
    sections.push_back(std::move(others));
    return sections;
}

void RwTerazStan::setReruvu(Reruvu* reruvu)
{
    // The period signal is followed too, because okres() and tytulRuchu() depend on it and not on
    // the record. renew() is called by hand since a newly set model may already hold a record that
    // no later signal would announce.
    if (rwFollow(this, reruvu_, reruvu, {&Reruvu::terazChanged, &Reruvu::okresyChanged}, &RwTerazStan::renew)) {
        emit reruvuChanged();
        renew();
    }
}

const RwTeraz* RwTerazStan::record() const
{
    // The pointer leads into what the model holds, so callers use it within their own call and
    // never store it. reruvu_ turns null by itself when the model is deleted.
    return reruvu_ && reruvu_->teraz() ? &*reruvu_->teraz() : nullptr;
}

QString RwTerazStan::zdanie() const
{
    const auto* t = record();
    return t ? rwLiveHeadline(*t) : QString();
}

QString RwTerazStan::pod() const
{
    const auto* t = record();
    return t ? tx("Dziś odebrano %@, o tej porze wczoraj %@.", rwNumber(t->dzis.odebrane, 0),
                  rwNumber(t->dzis.wczoraj, 0))
             : QString();
}

QString RwTerazStan::okres() const
{
    // Asked of the model and not of the record, so the period is known before the first record
    // arrives.
    return reruvu_ ? reruvu_->period(ReruvuEkran::teraz) : QString();
}

QString RwTerazStan::tytulRuchu() const
{
    return tx("Ruch przez serwer, %@", rwPeriodName(okres()));
}

void RwTerazStan::renew()
{
    // Before the views hear of it: they ask again at once.
    kafle_.reset();
    // Cleared together with kafle_, whose tiles carry what kept_ handed out; the next kafle()
    // fills both again.
    kept_.clear();
    emit changed();
}

QVariantList RwTerazStan::kafle() const
{
    // Repeated reads between two changes get the same list, without handing the chart rows out
    // again. An empty list, built while there was no record, is kept as well, until renew() drops
    // it.
    if (!kafle_)
        kafle_ = tiles();
    return *kafle_;
}

QVariantList RwTerazStan::tiles() const
{
    const auto* t = record();
    if (!t)
        return {};
    const auto& b = t->biezace;
    const auto& p = t->puls;
    // Captures this for kept_, which is mutable so that this const method can hand rows out
    // through it.
    const auto tile = [this](QString title, QString value, const RwSeria& series) {
        return QVariant(QVariantMap{{QStringLiteral("tytul"), title},
                                    {QStringLiteral("wartosc"), value},
                                    {QStringLiteral("teraz"), kept_.hand(series.teraz)},
                                    {QStringLiteral("cienie"), kept_.hand(series.cienie)}});
    };
    // Connections and the error share are optional readings: a missing one shows "-", so that it
    // can be told from a measured 0.
    return {
        tile(tx("Zapytania"), rwAutoNumber(b.zapS) + QStringLiteral(" /s"), p.zapytania),
        tile(tx("Wgrywanie"), rwBytes(b.wgrywanieS) + QStringLiteral("/s"), p.wgrywanie),
        tile(tx("Pobieranie"), rwBytes(b.pobieranieS) + QStringLiteral("/s"), p.pobieranie),
        tile(tx("Połączenia"), b.polaczenia ? rwNumber(*b.polaczenia, 0) : QStringLiteral("-"), p.polaczenia),
        tile(tx("Odpowiedź p95"), rwMilliseconds(b.p95), p.p95),
        tile(tx("Błędy 5xx"), b.bledyProc ? rwNumber(*b.bledyProc, 2) + QStringLiteral(" %") : QStringLiteral("-"),
             p.bledy),
    };
}

QVariantList RwTerazStan::wpisy() const
{
    const auto* t = record();
    QVariantList list;
    if (!t)
        return list;
    // A double holds whole numbers exactly up to 2^53, which bounds the n that reach the view
    // unchanged.
    for (const auto& entry : t->naBiezaco)
        list.append(QVariantMap{{QStringLiteral("n"), double(entry.n)},
                                {QStringLiteral("czas"), rwTime(entry.at.seconds)},
                                {QStringLiteral("tekst"), entry.tekst}});
    return list;
}

QVariantMap RwTerazStan::stol() const
{
    const auto* t = record();
    if (!t)
        return {};
    const auto& p = t->paczki;
    // The cut counts serve the captions, whose %lld needs an integer, and the deck depth; the
    // large figure is formatted from the double itself.
    const std::int64_t downloads = rwWholeCount(p.odbiera);
    const std::int64_t pickedUp = rwWholeCount(t->dzis.odebrane);
    // At most six uploads and two waiting parcels go out as entries. The counts beside them are
    // separate fields of the record and are not shortened by that.
    QVariantMap map{
        {QStringLiteral("ileWgrywa"), rwNumber(double(p.ileWgrywa), 0)},
        {QStringLiteral("wgrywa"), parcels(p.wgrywa, 6)},
        {QStringLiteral("czeka"), parcels(p.czeka, 2)},
        {QStringLiteral("pobrania"),
         deck(rwNumber(p.odbiera, 0), tx("%lld pobrań", qint64(downloads)), tx("w tej chwili"), downloads)},
        {QStringLiteral("odebrane"), deck(rwNumber(t->dzis.odebrane, 0), tx("%lld paczek", qint64(pickedUp)),
                                          tx("%@ przez serwer", rwBytes(t->dzis.pobrane)), pickedUp)},
    };
    if (p.ileCzeka >= 1)
        map.insert(QStringLiteral("czekaTalia"),
                   deck(rwNumber(double(p.ileCzeka), 0), tx("%lld paczek", qint64(p.ileCzeka)),
                        tx("najdłużej %@", rwDuration(p.najdluzej)), p.ileCzeka));
    return map;
}

QVariantList RwTerazStan::miejsce() const
{
    const auto* t = record();
    QVariantList list;
    if (!t)
        return list;
    for (const auto& section : rwStorageSections(t->miejsce)) {
        QVariantList lines;
        for (const auto& line : section.lines) {
            // Indexed by the value of Kind, so the order must match gauge, caption, note. A new
            // kind needs its word here as well, or the index would run past the end.
            static const char* const kinds[] = {"miarka", "etyk", "drobny"};
            QVariantMap row{{QStringLiteral("rodzaj"), QString::fromLatin1(kinds[int(line.kind)])},
                            {QStringLiteral("tekst"), line.text},
                            {QStringLiteral("wartosc"), line.value},
                            {QStringLiteral("alarm"), line.alarm},
                            {QStringLiteral("ile"), line.ile},
                            {QStringLiteral("zIle"), line.zIle},
                            {QStringLiteral("pomoc"), line.help}};
            // The key is left out when there is no mark, so the view can tell that from a mark at
            // 0.
            if (line.prog)
                row.insert(QStringLiteral("prog"), *line.prog);
            lines.append(row);
        }
        list.append(QVariantMap{{QStringLiteral("tytul"), section.title},
                                {QStringLiteral("odstep"), section.spacing},
                                {QStringLiteral("wiersze"), lines}});
    }
    return list;
}

} // namespace plivok
