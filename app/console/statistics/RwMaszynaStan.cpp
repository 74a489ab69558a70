/*
 * Turns the model's machine record into the sentences, tiles and rows that the machine screen
 * binds to. The free functions format what they are given, while the RwMaszynaStan getters look
 * the record up at each call and give an empty value when there is none. A change in the model
 * runs renew, which drops the kept lists before it emits changed, so that the views read fresh
 * data. The tiles and the route rows are built once per change and share kept_ for their chart
 * series; the sentences and the service rows are worked out at each read.
 */
#include "app/console/statistics/RwMaszynaStan.h"

#include "app/console/RwFollow.h"
#include "app/console/look/RwFormat.h"
#include "app/console/look/charts/RwWykresModel.h"
#include "app/console/statistics/RwTerazStan.h"
#include "base/Strings.h"

#include <cmath>
#include <cstdlib>

namespace plivok {

namespace {

// Stands for a figure the record does not hold, so that a missing reading is not taken for zero.
const QString dash = QStringLiteral("-");

// Only readings that are present give a phrase, so the list may be empty. The memory total counts
// only beside a current memory reading: without one, it adds nothing.
QStringList loadPhrases(const RwMaszyna& m)
{
    QStringList phrases;
    if (m.biezace.cpu)
        phrases << tx("procesor %@", rwNumber(*m.biezace.cpu, 0) + u'%');
    if (m.biezace.ram) {
        const QString ram =
            m.ram.razem ? tx("%@ z %@", rwBytes(*m.biezace.ram), rwBytes(*m.ram.razem)) : rwBytes(*m.biezace.ram);
        phrases << tx("pamięć %@", ram);
    }
    return phrases;
}

} // namespace

// The first condition that holds decides the sentence, so the order of the checks is their
// priority. Only the disk and the relay raise the alarm; a heavy load changes the words alone.
RwVerdict rwMachineHeadline(const RwMaszyna& m, std::optional<double> reserve)
{
    const double r = reserve.value_or(0);
    const auto phrases = loadPhrases(m);
    // Warns a quarter above the reserve: with a reserve of 20 GB, 24 GB free warns and 25 GB does
    // not. An unknown or zero reserve turns the check off.
    if (m.biezace.dyskWolny && r > 0 && *m.biezace.dyskWolny < 1.25 * r)
        return {tx("Na dysku zostało %@. Rezerwa na dysku wynosi %@.", rwBytes(*m.biezace.dyskWolny), rwBytes(r)),
                true};
    if (!m.relay)
        return {tx("Serwer Plivoka nie odpowiada."), true};
    // The processor reading is present here, so the joined phrases cannot be empty. Memory alone
    // does not lead to this sentence.
    if (m.biezace.cpu && *m.biezace.cpu >= 85)
        return {tx("Serwer jest pod obciążeniem: %@.", phrases.join(QStringLiteral(", "))), false};
    // Without this, a record with neither reading would end the last sentence in a colon with
    // nothing after it.
    if (phrases.isEmpty())
        return {tx("Serwer odpowiada."), false};
    return {tx("Serwer ma zapas: %@.", phrases.join(QStringLiteral(", "))), false};
}

// Each part is added only when the server gave it, so a missing one leaves no stray comma.
QString rwMachineDescription(const RwMaszyna::Opis& opis)
{
    QStringList pieces;
    if (opis.host)
        pieces << *opis.host;
    if (opis.system)
        pieces << *opis.system;
    if (opis.rdzenie)
        pieces << rwCounted(*opis.rdzenie, tx("%lld rdzeni", qint64(*opis.rdzenie)));
    if (opis.odStartu)
        pieces << tx("działa od %@", rwDuration(*opis.odStartu));
    if (opis.wersja)
        pieces << QStringLiteral("Plivok ") + *opis.wersja;
    return pieces.join(QStringLiteral(", "));
}

RwVerdict rwCertificateLine(std::optional<UnixTime> certyfikat, double now)
{
    // No alarm here; certyfikatBrak lets the screen tell this case from a date that was read.
    if (!certyfikat)
        return {tx("nie udało się odczytać"), false};
    const QString day = rwDate(certyfikat->seconds, true, now);
    // Whole days, cut toward zero; an expired certificate counts them below zero.
    const std::int64_t days = rwWholeCount((certyfikat->seconds - now) / 86400);
    // The cut decides the edge: 13.9 days left count as 13 and alarm, 14.0 do not. An expired
    // certificate alarms too, its count being zero or below.
    return {tx("%@, za %@", day, tx("%lld dni", qint64(days))), days <= 13};
}

// Rows keep the order of `drogi`. The error alarm tests the raw percentage, not the formatted
// text: 1 sets it, 0.99 does not.
QVariantList rwApiRouteRows(const std::vector<RwMaszyna::Droga>& drogi, RwRowsKept& kept)
{
    QVariantList rows;
    for (const auto& d : drogi)
        rows.append(QVariantMap{{QStringLiteral("droga"), d.droga},
                                {QStringLiteral("naMin"), rwAutoNumber(d.naMin)},
                                {QStringLiteral("p50"), rwMilliseconds(d.p50)},
                                {QStringLiteral("p95"), rwMilliseconds(d.p95)},
                                {QStringLiteral("p99"), rwMilliseconds(d.p99)},
                                {QStringLiteral("bledy"), rwNumber(d.bledyProc, 2) + u'%'},
                                {QStringLiteral("bledyAlarm"), d.bledyProc >= 1},
                                {QStringLiteral("seria"), kept.hand(d.seriaP95)}});
    return rows;
}

QVariantList rwServiceRows(const std::vector<RwMaszyna::Usluga>& uslugi, double now)
{
    QVariantList rows;
    for (const auto& u : uslugi) {
        const QString name = QString(u.nazwa).remove(QStringLiteral(".service"));
        // The unit named exactly so gets a description of ours; any other, "pliv-s3.service" too, keeps its own.
        const QString opis = u.nazwa == u"pliv-s3" ? tx("Kopie, usuwanie i pobieranie z S3") : u.opis;
        // Three cases: a stopped service says so, a running one shows its time since start, and a
        // running one with no known start shows the dash.
        QString since = tx("nie działa");
        if (u.dziala)
            since = u.od ? rwDuration(now - u.od->seconds) : dash;
        rows.append(QVariantMap{{QStringLiteral("nazwa"), name},
                                {QStringLiteral("opis"), opis},
                                {QStringLiteral("od"), since},
                                {QStringLiteral("odAlarm"), !u.dziala},
                                {QStringLiteral("restarty"), u.restarty ? QString::number(*u.restarty) : dash},
                                {QStringLiteral("restartyMocne"), u.restarty && *u.restarty > 0},
                                {QStringLiteral("pamiec"), u.pamiec ? rwBytes(*u.pamiec) : dash}});
    }
    return rows;
}

void RwMaszynaStan::setReruvu(Reruvu* reruvu)
{
    // The live record is followed for the disk reserve and the periods for the chosen range,
    // besides the machine record itself. A newly set model needs the explicit renew, as it may
    // have no change to signal yet.
    if (rwFollow(this, reruvu_, reruvu, {&Reruvu::maszynaChanged, &Reruvu::terazChanged, &Reruvu::okresyChanged},
                 &RwMaszynaStan::renew)) {
        emit reruvuChanged();
        renew();
    }
}

// The pointer leads into the model's own record, so use it within the call and do not keep it
// across a change.
const RwMaszyna* RwMaszynaStan::record() const
{
    return reruvu_ && reruvu_->maszyna() ? &*reruvu_->maszyna() : nullptr;
}

// Nothing until there is a live record; the headline then skips its disk check and the disk tile
// gets no threshold.
std::optional<double> RwMaszynaStan::reserve() const
{
    if (!reruvu_ || !reruvu_->teraz())
        return std::nullopt;
    return reruvu_->teraz()->miejsce.minWolne;
}

RwVerdict RwMaszynaStan::verdict() const
{
    const auto* m = record();
    return m ? rwMachineHeadline(*m, reserve()) : RwVerdict{};
}

RwVerdict RwMaszynaStan::certificate() const
{
    const auto* m = record();
    return m ? rwCertificateLine(m->certyfikat, rwNow()) : RwVerdict{};
}

QString RwMaszynaStan::pod() const
{
    const auto* m = record();
    return m ? rwMachineDescription(m->opis) : QString();
}

QString RwMaszynaStan::okres() const
{
    return reruvu_ ? reruvu_->period(ReruvuEkran::maszyna) : QString();
}

QString RwMaszynaStan::tytulObciazenia() const
{
    return tx("Obciążenie, %@", rwPeriodName(okres()));
}

bool RwMaszynaStan::dni() const
{
    const auto p = okres();
    return p == u"7d" || p == u"30d" || p == u"12m";
}

void RwMaszynaStan::renew()
{
    // Before the views hear of it: they ask again at once.
    kafle_.reset();
    drogi_.reset();
    // Both kept lists take their series from kept_, so it is emptied together with them.
    kept_.clear();
    emit changed();
}

QVariantList RwMaszynaStan::kafle() const
{
    // An empty list made without a record is kept as well; renew is what lets the next read build
    // the tiles.
    if (!kafle_)
        kafle_ = tiles();
    return *kafle_;
}

QVariantList RwMaszynaStan::tiles() const
{
    const auto* m = record();
    if (!m)
        return {};
    const auto& b = m->biezace;
    // Though tiles is const, this fills the mutable kept_. The key "prog" is left out altogether
    // when no threshold is given.
    const auto tile = [this](QString title, QString value, const RwPunkty& teraz, const std::vector<RwPunkty>& cienie,
                             const char* axis, std::optional<double> prog = {}) {
        QVariantMap map{{QStringLiteral("tytul"), title},
                        {QStringLiteral("wartosc"), value},
                        {QStringLiteral("teraz"), kept_.hand(teraz)},
                        {QStringLiteral("cienie"), kept_.hand(cienie)},
                        {QStringLiteral("os"), QString::fromLatin1(axis)}};
        if (prog)
            map.insert(QStringLiteral("prog"), *prog);
        return QVariant(map);
    };
    return {
        tile(tx("Procesor"), b.cpu ? rwNumber(*b.cpu, 0) + QStringLiteral(" %") : dash, m->cpu.teraz, m->cpu.cienie,
             "procent"),
        tile(tx("Pamięć"), b.ram ? rwBytes(*b.ram) : dash, m->ram.teraz, m->ram.cienie, "bajty"),
        tile(tx("Sieć"), rwBytes(b.siecS) + QStringLiteral("/s"), m->siec.teraz, m->siec.cienie, "siec"),
        tile(tx("Wolne na dysku"), b.dyskWolny ? rwBytes(*b.dyskWolny) : dash, m->dysk.teraz, m->dysk.cienie, "bajty",
             reserve()),
    };
}

QVariantList RwMaszynaStan::drogi() const
{
    if (!drogi_) {
        const auto* m = record();
        drogi_ = m ? rwApiRouteRows(m->drogi, kept_) : QVariantList();
    }
    return *drogi_;
}

// Not kept like the routes, because the time since start is measured against the clock at each
// read.
QVariantList RwMaszynaStan::uslugi() const
{
    const auto* m = record();
    return m ? rwServiceRows(m->uslugi, rwNow()) : QVariantList();
}

// The names match those that tiles puts in "os"; "bajty" and any other name fall through to plain
// bytes.
QString RwMaszynaStan::osi(const QString& os, double value)
{
    if (os == u"procent")
        return rwNumber(value, 0) + u'%';
    if (os == u"siec")
        return rwBytes(value) + QStringLiteral("/s");
    return rwBytes(value);
}

} // namespace plivok
