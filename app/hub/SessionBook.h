#pragma once

#include "base/Clock.h"
#include "kit/model/PlivSession.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

class Settings;

/// What a session's row in the menu shows.
enum class SessionRowState { working, ready, inApp, failed };

/// The coding sessions started from the phone, newest first and at most `capacity`, kept in the settings
/// ("sessions"), and what each watched run is doing now, kept in memory only. Every change found by a
/// background id touches the first session that has it, and nothing when none has. Main thread.
class SessionBook {
public:
    static constexpr QStringView settingsKey = u"sessions";
    static constexpr std::size_t capacity = 20;

    SessionBook(Settings& settings, Clock& clock);

    /// Reads the stored list once. A list that does not read starts empty, and its stored form is kept
    /// aside under a name of its own, so the next save cannot destroy it.
    void load();

    [[nodiscard]] const std::vector<PlivSession>& list() const { return sessions_; }
    [[nodiscard]] const std::map<QString, SessionState>& states() const { return states_; }
    [[nodiscard]] std::optional<SessionState> state(const QString& backgroundID) const;
    [[nodiscard]] const PlivSession* find(const QString& backgroundID) const;

    /// Puts a started session first, replacing one with the same id, and saves.
    void add(PlivSession session);
    /// Takes out every session with this background id and its state, and saves. Its run is left alone.
    void forget(const QString& backgroundID);
    /// Changes the session and saves; the observers hear of it only when the session changed.
    void update(const QString& backgroundID, const std::function<void(PlivSession&)>& change);
    void markHandedOff(const QString& backgroundID);
    void setState(const QString& backgroundID, SessionState state);

    [[nodiscard]] SessionRowState rowState(const PlivSession& session) const;
    /// Sessions not handed off whose run works now.
    [[nodiscard]] int workingCount() const;
    [[nodiscard]] bool anyLive() const;

    /// After every change of the list or of the states.
    std::function<void()> changed;

private:
    void save();
    void notify();

    Settings& settings_;
    Clock& clock_;
    std::vector<PlivSession> sessions_;
    std::map<QString, SessionState> states_;
};

} // namespace plivok
