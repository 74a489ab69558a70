/*
 * Turns the model's log and chain verdict into what the audit-log view binds to, and passes the
 * view's filter choices and check requests back to the model. Model signals enter through update,
 * which settles the right and the headline before the rows, or through updateRows alone when just
 * the entries or the time moved on. updateRows rebuilds the plain row list and, where it differs,
 * hands it to follow, which edits the list model's own copy step by step. Reloads and checks run
 * as tasks on the model, so a finished check first looks whether this screen still stands.
 */
#include "app/console/moderation/log/RwDziennikEkranStan.h"

#include "app/console/look/RwFormat.h"
#include "base/Strings.h"
#include "base/UnixTime.h"
#include "kit/console/Reruvu.h"

#include <QDateTime>
#include <QSet>

#include <QPointer>

namespace plivok {

RwLogHeadline rwLogHeadline(bool fullRight, const ReruvuLancuch& lancuch)
{
    // Tested before the verdict, so without the full right there is no alarm, even for a chain
    // found broken.
    if (!fullRight)
        return {tx("Twoje wpisy w dzienniku."), tx("Każde wejście i każdy podpis zostaje tu na stałe."), false};
    switch (lancuch.kind) {
    case ReruvuLancuch::Kind::zly:
        return {tx("Łańcuch się nie zgadza."),
                lancuch.tekst + u' ' + tx("Ktoś zmienił dziennik na serwerze albo podmienił odpowiedź."), true};
    case ReruvuLancuch::Kind::caly: {
        const QString entries = rwCounted(lancuch.ile, tx("%lld wpisów", lancuch.ile));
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
    // With the day "wczoraj" and the time "14:05" this gives "wczoraj 14:05".
    return tx("%@ %@", day, rwTime(at));
}

RwDziennikEkranStan::RwDziennikEkranStan(QObject* parent) : QObject(parent), now(rwNow)
{
    // Gives the headline its text before a model is set; without one it is the wording for an
    // operator's own entries.
    update();
}

RwDziennikEkranStan::~RwDziennikEkranStan()
{
    // QObject would drop these connections only in its base destructor, after the members that the
    // connected slots write to are gone.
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
            // The destroyed signal comes from the QObject base, when the model's own part is
            // already gone. So detach touches nothing but the connections and the scope, and the
            // pointer is cleared before update could read from the model.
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
    // No filter reads as the empty key, which is the key of "Wszystko" in rwLogFilters.
    return reruvu_ ? reruvu_->dziennikFiltr().value_or(QString()) : QString();
}

void RwDziennikEkranStan::wybierz(const QString& key)
{
    if (!reruvu_)
        return;
    reruvu_->setDziennikFiltr(key.isEmpty() ? std::nullopt : std::optional(key));
    // The entries of the chosen filter belong to the model: leaving the screen must not drop them.
    reruvu_->spawn(reruvu_->refresh(false));
}

void RwDziennikEkranStan::sprawdz()
{
    if (!reruvu_ || !fullRight_ || checking_)
        return;
    checking_ = true;
    emit sprawdzaChanged();
    // The verdict and the stored head belong to the model: leaving the screen mid-check must not drop them.
    reruvu_->spawn([](QPointer<RwDziennikEkranStan> self, Reruvu* model) -> Task<void> {
        // The lambda captures nothing and takes the screen and the model as parameters: those are
        // copied into the coroutine's frame, while captures would die with the lambda before this
        // await resumes.
        co_await model->checkChain();
        // The screen may have been destroyed or given another model during the check; in the
        // second case detach has already cleared the flag, and a newer check may own it.
        if (!self || self->reruvu_ != model)
            co_return;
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
        const QDate day = QDateTime::fromSecsSinceEpoch(std::int64_t(today)).date();
        // The texts depend on the day they are read: an entry made at 23:50 shows its time alone
        // until midnight and needs "wczoraj" after it. So a change of local date empties the
        // cache.
        if (day != writtenOn_) {
            written_.clear();
            writtenOn_ = day;
        }
        std::map<std::int64_t, Written> kept;
        for (const auto& entry : reruvu_->dziennik()) {
            auto found = written_.find(entry.n);
            if (found == written_.end() || found->second.at != entry.at.seconds)
                found =
                    written_.insert_or_assign(entry.n, Written{entry.at.seconds, rwLogWhen(entry.at.seconds, today)})
                        .first;
            // Collects just the entries still listed, so the cache does not grow with every filter
            // and reload.
            kept.insert(*found);
            rows.push_back(QVariantMap{
                {QStringLiteral("n"), QString::number(entry.n)},
                {QStringLiteral("kiedy"), found->second.kiedy},
                {QStringLiteral("imie"), entry.imie},
                {QStringLiteral("tekst"), entry.tekst},
            });
        }
        written_ = std::move(kept);
    }
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    list_.follow(rows_);
    emit wierszeChanged();
}

int RwDziennikWiersze::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RwDziennikWiersze::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const auto row = rows_[index.row()].toMap();
    switch (role) {
    case nRole:
        return row.value(QStringLiteral("n"));
    case kiedyRole:
        return row.value(QStringLiteral("kiedy"));
    case imieRole:
        return row.value(QStringLiteral("imie"));
    case tekstRole:
        return row.value(QStringLiteral("tekst"));
    default:
        return {};
    }
}

QHash<int, QByteArray> RwDziennikWiersze::roleNames() const
{
    return {{nRole, "n"}, {kiedyRole, "kiedy"}, {imieRole, "imie"}, {tekstRole, "tekst"}};
}

// Removes what is gone, then walks the new list so that everything before i already matches it.
// From 5, 4, 3 to 6, 5, 4: row 3 is removed, 6 is inserted at the top, and 5 and 4 stay untouched.
// This relies on no "n" occurring twice in a list.
void RwDziennikWiersze::follow(const QVariantList& rows)
{
    const auto keyOf = [](const QVariant& row) { return row.toMap().value(QStringLiteral("n")).toString(); };
    QSet<QString> wanted;
    for (const auto& row : rows)
        wanted.insert(keyOf(row));
    // Rows whose entry is gone, in runs from the end.
    for (int end = int(rows_.size()); end > 0;) {
        if (wanted.contains(keyOf(rows_[end - 1]))) {
            --end;
            continue;
        }
        // Widens the run downwards; working from the end keeps the indices of the rows still to be
        // looked at valid.
        int first = end - 1;
        while (first > 0 && !wanted.contains(keyOf(rows_[first - 1])))
            --first;
        beginRemoveRows({}, first, end - 1);
        rows_.erase(rows_.begin() + first, rows_.begin() + end);
        endRemoveRows();
        end = first;
    }
    // Then row by row: in place, moved up from further down, or new; runs of new rows go in at once.
    for (int i = 0; i < rows.size();) {
        const QString key = keyOf(rows[i]);
        if (i < rows_.size() && keyOf(rows_[i]) == key) {
            if (rows_[i] != rows[i]) {
                rows_[i] = rows[i];
                emit dataChanged(index(i), index(i));
            }
            ++i;
            continue;
        }
        int from = -1;
        for (int j = i + 1; j < rows_.size(); ++j)
            if (keyOf(rows_[j]) == key) {
                from = j;
                break;
            }
        if (from >= 0) {
            // The row comes from below i, so i is a valid target for an upward move. The index is
            // not advanced: the next pass finds the key in place and updates the row's contents if
            // they changed.
            beginMoveRows({}, from, from, {}, i);
            rows_.move(from, i);
            endMoveRows();
            continue;
        }
        // A new run has to stop at a key that still stands further down, since that row must be
        // moved up and not inserted a second time.
        QSet<QString> present;
        for (int j = i; j < rows_.size(); ++j)
            present.insert(keyOf(rows_[j]));
        int end = i + 1;
        while (end < rows.size() && !present.contains(keyOf(rows[end])))
            ++end;
        beginInsertRows({}, i, end - 1);
        for (int j = i; j < end; ++j)
            rows_.insert(j, rows[j]);
        endInsertRows();
        i = end;
    }
}

} // namespace plivok
