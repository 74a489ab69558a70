#include "app/console/moderation/log/RwDziennikEkranStan.h"

#include "app/console/look/RwFormat.h"
#include "base/Strings.h"
#include "base/UnixTime.h"
#include "kit/console/Reruvu.h"

namespace plivok {

RwLogHeadline rwLogHeadline(bool fullRight, const ReruvuLancuch& lancuch)
{
    if (!fullRight)
        return {tx("Twoje wpisy w dzienniku."), tx("Każde wejście i każdy podpis zostaje tu na stałe."), false};
    switch (lancuch.kind) {
    case ReruvuLancuch::Kind::zly:
        return {tx("Łańcuch się nie zgadza."),
                lancuch.tekst + u' ' + tx("Ktoś zmienił dziennik na serwerze albo podmienił odpowiedź."), true};
    case ReruvuLancuch::Kind::caly: {
        const QString entries = rwNumber(double(lancuch.ile), 0) + u' ' + tx("%lld wpisów", lancuch.ile);
        const QString when = rwTime(UnixTime::from(lancuch.kiedy).seconds);
        return {tx("Łańcuch jest cały: %@, każdy podpisany.", entries),
                tx("Ten Mac sprawdził skróty i podpisy serwera o %@. Wpisu nie da się zmienić ani usunąć tak, "
                   "żeby to przeszło.",
                   when),
                false};
    }
    case ReruvuLancuch::Kind::niesprawdzony:
        break;
    }
    return {tx("Sprawdzam łańcuch."), std::nullopt, false};
}

std::vector<RwLogFilter> rwLogFilters()
{
    return {
        {QString(), tx("Wszystko")},
        {QStringLiteral("zmiana"), tx("Zmiany")},
        {QStringLiteral("zajrzenie"), tx("Zajrzenia")},
        {QStringLiteral("wejscie"), tx("Wejścia")},
        {QStringLiteral("serwer"), tx("Serwer")},
    };
}

QString rwLogWhen(double at, double now)
{
    const QString day = rwDate(at, false, now);
    // For today the date is already the clock time.
    if (day == rwTime(at))
        return day;
    return tx("%@ %@", day, rwTime(at));
}

RwDziennikEkranStan::RwDziennikEkranStan(QObject* parent) : QObject(parent), now(rwNow)
{
    update();
}

RwDziennikEkranStan::~RwDziennikEkranStan()
{
    for (const auto& connection : connections_)
        disconnect(connection);
}

void RwDziennikEkranStan::detach()
{
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    scope_.cancel();
    if (std::exchange(checking_, false))
        emit sprawdzaChanged();
}

void RwDziennikEkranStan::setReruvu(Reruvu* reruvu)
{
    if (reruvu == reruvu_)
        return;
    detach();
    reruvu_ = reruvu;
    if (reruvu) {
        for (const auto signal : {&Reruvu::lancuchChanged, &Reruvu::prawaChanged, &Reruvu::dziennikFiltrChanged})
            connections_.push_back(connect(reruvu, signal, this, &RwDziennikEkranStan::update));
        // Rows name today's entries by their time alone, so they are written again as the days turn.
        for (const auto signal : {&Reruvu::dziennikChanged, &Reruvu::tyknieciaChanged})
            connections_.push_back(connect(reruvu, signal, this, &RwDziennikEkranStan::updateRows));
        // What this screen awaits of the model ends with it, and never resumes into it.
        connections_.push_back(connect(reruvu, &QObject::destroyed, this, [this] {
            detach();
            reruvu_ = nullptr;
            emit reruvuChanged();
            update();
        }));
    }
    emit reruvuChanged();
    update();
}

QVariantList RwDziennikEkranStan::filtry() const
{
    QVariantList list;
    for (const auto& filter : rwLogFilters())
        list.push_back(QVariantMap{{QStringLiteral("id"), filter.key}, {QStringLiteral("tytul"), filter.label}});
    return list;
}

QString RwDziennikEkranStan::wybrany() const
{
    return reruvu_ ? reruvu_->dziennikFiltr().value_or(QString()) : QString();
}

void RwDziennikEkranStan::wybierz(const QString& key)
{
    if (!reruvu_)
        return;
    reruvu_->setDziennikFiltr(key.isEmpty() ? std::nullopt : std::optional(key));
    scope_.spawn(reruvu_->refresh(false));
}

void RwDziennikEkranStan::sprawdz()
{
    if (!reruvu_ || !fullRight_ || checking_)
        return;
    checking_ = true;
    emit sprawdzaChanged();
    scope_.spawn([](RwDziennikEkranStan* self, Reruvu* model) -> Task<void> {
        co_await model->checkChain();
        self->checking_ = false;
        emit self->sprawdzaChanged();
    }(this, reruvu_));
}

void RwDziennikEkranStan::update()
{
    fullRight_ = reruvu_ && reruvu_->right(ReruvuEkran::dziennik) == QStringLiteral("tak");
    headline_ = rwLogHeadline(fullRight_, reruvu_ ? reruvu_->lancuch() : ReruvuLancuch{});
    emit changed();
    updateRows();
}

void RwDziennikEkranStan::updateRows()
{
    QVariantList rows;
    if (reruvu_) {
        const double today = now();
        for (const auto& entry : reruvu_->dziennik())
            rows.push_back(QVariantMap{
                {QStringLiteral("n"), QString::number(entry.n)},
                {QStringLiteral("kiedy"), rwLogWhen(entry.at.seconds, today)},
                {QStringLiteral("imie"), entry.imie},
                {QStringLiteral("tekst"), entry.tekst},
            });
    }
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    emit wierszeChanged();
}

} // namespace plivok
