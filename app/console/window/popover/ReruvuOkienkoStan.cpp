/*
 * Formats the model's live figures for the small card and forwards its buttons to the model.
 * dane() is the gate: the getters for figures, charts, rows and alarms return empty results unless
 * the session is open and the Teraz figures have arrived, which also makes their dereferences
 * valid. The lists exist in a C++ form and, where QML needs another shape, in a converted one
 * built from it. Changes in the model are passed on as a single changed().
 */
#include "app/console/window/popover/ReruvuOkienkoStan.h"

#include "app/console/look/RwFormat.h"
#include "app/console/look/charts/RwRows.h"
#include "app/console/window/sidebar/RwBokStan.h"
#include "base/Strings.h"

namespace plivok {

namespace {

QVariantList pairsOf(const ReruvuOkienkoStan::Pary& pairs)
{
    QVariantList list;
    for (const auto& [first, second] : pairs)
        list.append(QVariant(QStringList{first, second}));
    return list;
}

// A screen without an entry counts as 0, which the callers treat as nothing to show.
std::int64_t badge(const RwPuls& puls, const char* screen)
{
    const auto found = puls.odznaki.find(QString::fromLatin1(screen));
    return found == puls.odznaki.end() ? 0 : found->second;
}

} // namespace

void ReruvuOkienkoStan::setReruvu(Reruvu* reruvu)
{
    if (reruvu_ == reruvu)
        return;
    if (reruvu_)
        disconnect(reruvu_, nullptr, this, nullptr);
    tasks_.cancel();
    reruvu_ = reruvu;
    // The four signals match what the getters read: the session's state, the server for the title,
    // the figures and the pulse.
    if (reruvu_)
        for (auto signal : {&Reruvu::stanChanged, &Reruvu::serwerChanged, &Reruvu::terazChanged, &Reruvu::pulsChanged})
            connect(reruvu_, signal, this, &ReruvuOkienkoStan::changed);
    emit reruvuChanged();
    emit changed();
}

QString ReruvuOkienkoStan::alarmText(const QString& key)
{
    if (key == u"serwer")
        return tx("Serwer Plivoka nie odpowiada.");
    if (key == u"bledy")
        return tx("Ponad 1% odpowiedzi to błędy.");
    if (key == u"dysk")
        return tx("Na dysku zostaje mało miejsca.");
    if (key == u"kopia")
        return tx("Kopia bazy ma ponad półtorej doby.");
    if (key == u"dowody")
        return tx("Kończy się miejsce na dowody zgłoszeń.");
    return key;
}

QString ReruvuOkienkoStan::tytul() const
{
    return reruvu_ && reruvu_->serwer() ? rwServerTitle(*reruvu_->serwer()) : QStringLiteral("Reruvu");
}

bool ReruvuOkienkoStan::otwarty() const
{
    return reruvu_ && reruvu_->stan().kind == ReruvuStan::Kind::otwarty;
}

bool ReruvuOkienkoStan::dane() const
{
    // otwarty() comes first because it also checks that there is a model.
    return otwarty() && reruvu_->teraz();
}

ReruvuOkienkoStan::Pary ReruvuOkienkoStan::liczby() const
{
    if (!dane())
        return {};
    const auto& teraz = *reruvu_->teraz();
    // With ileWgrywa at 3 and odbiera at 2 the first figure is 5. The pairs run value then label,
    // the reverse of wiersze().
    return {{rwNumber(double(teraz.paczki.ileWgrywa) + teraz.paczki.odbiera, 0), tx("w drodze")},
            {rwNumber(double(teraz.paczki.ileCzeka), 0), tx("czeka")},
            {rwNumber(teraz.dzis.odebrane, 0), tx("odebrane dziś")}};
}

QVariantList ReruvuOkienkoStan::liczbyForQml() const
{
    QVariantList list;
    for (const auto& [value, label] : liczby())
        list.append(QVariantMap{{QStringLiteral("wartosc"), value}, {QStringLiteral("etykieta"), label}});
    return list;
}

QString ReruvuOkienkoStan::zapytania() const
{
    return dane() ? rwAutoNumber(reruvu_->teraz()->biezace.zapS) + QStringLiteral(" /s") : QString();
}

QVariantList ReruvuOkienkoStan::seria() const
{
    return dane() ? rwPointsVariant(reruvu_->teraz()->puls.zapytania.teraz) : QVariantList();
}

QVariantList ReruvuOkienkoStan::cienie() const
{
    QVariantList list;
    // Each shadow is wrapped in a QVariant so that it stays a list of its own; appending a bare
    // QVariantList would merge its points into the outer list.
    if (dane())
        for (const auto& shadow : reruvu_->teraz()->puls.zapytania.cienie)
            list.append(QVariant(rwPointsVariant(shadow)));
    return list;
}

ReruvuOkienkoStan::Pary ReruvuOkienkoStan::wiersze() const
{
    if (!dane())
        return {};
    const auto& teraz = *reruvu_->teraz();
    const auto& puls = reruvu_->puls();
    Pary rows;
    // The pulse's p95 is preferred when it has one; otherwise the figure from Teraz is shown.
    rows.emplace_back(tx("Odpowiedź p95"), rwMilliseconds(puls && puls->p95 ? puls->p95 : teraz.biezace.p95));
    if (const auto& kontener = teraz.miejsce.kontener)
        rows.emplace_back(tx("Limit S3"), tx("%@ z %@", rwBytes(kontener->wykorzystane), rwBytes(kontener->limit)));
    // Unlike the S3 limit, which has a row only when known, free disk space keeps its row and
    // shows "-" for an unknown value.
    rows.emplace_back(tx("Wolne na dysku"),
                      teraz.miejsce.dyskWolny ? rwBytes(*teraz.miejsce.dyskWolny) : QStringLiteral("-"));
    // The pulse is optional even when dane() holds, and a badge of 0 adds no row.
    if (puls) {
        // The count goes before the words once; the forms of the words follow it.
        if (const auto reports = badge(*puls, "zgloszenia"); reports > 0)
            rows.emplace_back(tx("Zgłoszenia"), rwCounted(reports, tx("%lld czeka", reports)));
        if (const auto names = badge(*puls, "nazwy"); names > 0)
            rows.emplace_back(tx("Podobne @nazwy"), rwNumber(double(names), 0));
    }
    return rows;
}

QVariantList ReruvuOkienkoStan::wierszeForQml() const
{
    return pairsOf(wiersze());
}

std::vector<QString> ReruvuOkienkoStan::alarmy() const
{
    std::vector<QString> lines;
    // dane() vouches for the Teraz figures only, so the pulse needs its own check before it is
    // read.
    if (dane() && reruvu_->puls())
        for (const auto& key : reruvu_->puls()->alarmy)
            lines.push_back(alarmText(key));
    return lines;
}

QStringList ReruvuOkienkoStan::alarmyForQml() const
{
    const auto lines = alarmy();
    return {lines.begin(), lines.end()};
}

void ReruvuOkienkoStan::otworz()
{
    // Emitted before the checks, so the window is asked for even without a model or with the
    // session already open.
    emit otworzOkno();
    if (!reruvu_ || otwarty())
        return;
    // The session is the model's: it opens on whether the card stays up or not.
    reruvu_->spawn(reruvu_->open());
}

void ReruvuOkienkoStan::zamknij()
{
    if (reruvu_)
        reruvu_->close(tx("Zamknięty ręcznie."));
}

void ReruvuOkienkoStan::pokazano()
{
    // Spawned on the model, so the refresh is not tied to the card's lifetime.
    if (reruvu_ && otwarty())
        reruvu_->spawn(reruvu_->refreshLive());
}

} // namespace plivok
