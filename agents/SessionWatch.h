#pragma once

#include "agents/ClaudeCode.h"
#include "agents/CodexRuns.h"
#include "agents/SessionHost.h"
#include "base/Clock.h"
#include "base/Task.h"

#include <optional>
#include <vector>

namespace plivok {

/// Follows the live sessions: what each run is doing, the real session id of a Claude Code run that
/// reported it late, a run that vanished right after its start, and the hand-off of finished Claude
/// Code sessions to the desktop app that resumes them. It polls every 4 s while something works, and
/// ever more rarely, up to every 5 minutes, while nothing changes. Main thread.
class SessionWatch {
public:
    struct Pace {
        Duration delay{};
        /// No session is live: the watch ends.
        bool stop = false;
    };

    SessionWatch(SessionHost& host, ClaudeCode& claude, CodexRuns& codex, Clock& clock);

    /// Polls until no session is live. Destroying the task ends it at its current wait.
    Task<void> run();
    /// One poll, and how long to wait before the next.
    Task<Pace> pollOnce();
    /// Opens sessions that have something new to show in the desktop app, and hands off those it has
    /// seen whole once their run has stopped, or is idle while the owner works there.
    Task<void> handOff();

    /// Consecutive polls that changed no state; a new watch goes on from it.
    [[nodiscard]] int quietRounds() const { return quietRounds_; }

private:
    /// The delay when the listing failed; nothing when the poll works out its own.
    Task<std::optional<Duration>> refreshClaude(std::vector<PlivSession> live);
    [[nodiscard]] std::optional<SessionState> stateOf(const QString& backgroundID) const;
    Task<bool> ownerActiveInResumeApp(Duration within);

    SessionHost& host_;
    ClaudeCode& claude_;
    CodexRuns& codex_;
    Clock& clock_;
    int quietRounds_ = 0;
    bool refreshing_ = false;
};

} // namespace plivok
