/*
 * Keeps the list of coding sessions in memory and mirrors it to the settings, beside a map of live
 * run states that is not saved. Changes to the list go through save() and then notify(), so an
 * observer that reads the settings finds the new list there, unless the write failed. setState()
 * only notifies. The two collections are joined by background id alone, and rowState() and
 * workingCount() combine them when asked.
 */
#include "app/hub/SessionBook.h"

#include "base/Log.h"
#include "platform/Settings.h"

#include <QDateTime>

#include <algorithm>

namespace plivok {

namespace {

constexpr Log log{"sync"};

} // namespace

SessionBook::SessionBook(Settings& settings, Clock& clock) : settings_(settings), clock_(clock) {}

void SessionBook::load()
{
    const auto stored = settings_.value(settingsKey);
    if (!stored)
        return;
    try {
        sessions_ = Json::fromValue<std::vector<PlivSession>>(Json::Value(*stored));
    } catch (const JsonError& error) {
        // Clears whatever a failed read may have left. The stored value itself stays under its
        // usual key until the next save() replaces it, hence the copy below.
        sessions_.clear();
        log.error("lista sesji nie daje się odczytać (%1), odkładam ją na bok", QString::fromUtf8(error.what()));
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch());
        // The UTC time becomes part of the key, to the second: a failure at 03:04:05 ends in
        // T030405Z, so a later one does not overwrite the earlier copy.
        const auto when = QDateTime::fromMSecsSinceEpoch(now.count(), Qt::UTC);
        try {
            settings_.setValue(QStringLiteral("sessions.unreadable-")
                                   + when.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")),
                               *stored);
        } catch (const std::exception&) {
            log.error("listy sesji nie da się odłożyć; zostaje, jak była");
        }
    }
}

std::optional<SessionState> SessionBook::state(const QString& backgroundID) const
{
    const auto found = states_.find(backgroundID);
    if (found == states_.end())
        return std::nullopt;
    return found->second;
}

const PlivSession* SessionBook::find(const QString& backgroundID) const
{
    const auto found = std::ranges::find(sessions_, backgroundID, &PlivSession::backgroundID);
    return found == sessions_.end() ? nullptr : &*found;
}

void SessionBook::add(PlivSession session)
{
    // Dropping the old copy before the insert keeps ids unique and spares the tail: with 20 kept,
    // a repeated id goes 20, 19, 20 and loses nothing, while a new id makes 21 and the oldest
    // falls off.
    std::erase_if(sessions_, [&](const PlivSession& kept) { return kept.id == session.id; });
    sessions_.insert(sessions_.begin(), std::move(session));
    if (sessions_.size() > capacity)
        sessions_.resize(capacity);
    save();
    notify();
}

void SessionBook::forget(const QString& backgroundID)
{
    std::erase_if(sessions_, [&](const PlivSession& kept) { return kept.backgroundID == backgroundID; });
    states_.erase(backgroundID);
    save();
    notify();
}

void SessionBook::update(const QString& backgroundID, const std::function<void(PlivSession&)>& change)
{
    const auto found = std::ranges::find(sessions_, backgroundID, &PlivSession::backgroundID);
    if (found == sessions_.end())
        return;
    // A snapshot, since `change` edits the session in place.
    const PlivSession before = *found; // NOLINT(performance-unnecessary-copy-initialization)
    // `change` works on the element inside the list, so it must not add or remove sessions, which
    // would leave `found` dangling.
    change(*found);
    save();
    if (*found != before)
        notify();
}

void SessionBook::markHandedOff(const QString& backgroundID)
{
    update(backgroundID, [](PlivSession& session) { session.handedOff = true; });
}

void SessionBook::setState(const QString& backgroundID, SessionState state)
{
    // A first state is always news, even idle, because it was just inserted; a repeated one ends
    // here, so steady polling does not wake the observers.
    const auto [at, added] = states_.try_emplace(backgroundID, state);
    if (!added && at->second == state)
        return;
    at->second = state;
    notify();
}

SessionRowState SessionBook::rowState(const PlivSession& session) const
{
    // The order is the rule: a failure outranks a hand-over, and both outrank the run's state. A
    // session neither failed nor handed off, whose run stopped, shows as inApp if it was added to
    // the app, else as ready; an unknown state counts as idle.
    if (session.failed == true)
        return SessionRowState::failed;
    if (session.handedOff)
        return SessionRowState::inApp;
    switch (state(session.backgroundID).value_or(SessionState::idle)) {
    case SessionState::working:
        return SessionRowState::working;
    case SessionState::idle:
        return SessionRowState::ready;
    case SessionState::stopped:
        return session.addedToClaude == true ? SessionRowState::inApp : SessionRowState::ready;
    }
    return SessionRowState::ready;
}

int SessionBook::workingCount() const
{
    return int(std::ranges::count_if(sessions_, [&](const PlivSession& session) {
        return !session.handedOff && state(session.backgroundID) == SessionState::working;
    }));
}

bool SessionBook::anyLive() const
{
    return std::ranges::any_of(sessions_, &PlivSession::isLive);
}

void SessionBook::save()
{
    try {
        settings_.setValue(settingsKey, nlohmann::json(Json::toValue(sessions_)));
    } catch (const std::exception& error) {
        // A failed write is only logged. The list in memory stays ahead of the stored one until a
        // later save succeeds.
        log.error("lista sesji: zapis nie wyszedł (%1)", QString::fromUtf8(error.what()));
    }
}

void SessionBook::notify()
{
    if (changed)
        changed();
}

} // namespace plivok
