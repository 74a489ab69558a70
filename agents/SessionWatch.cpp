/*
 * Polls the live sessions, writes their states to the host, and passes Claude Code sessions on to
 * the application that resumes them. `run` repeats `pollOnce`, which asks `CodexRuns` about Codex
 * sessions and leaves the others to `refreshClaude`, and that ends in `handOff`. The loops work on
 * copies, so changes go back to the host by background id. `refreshing_` keeps polls from
 * overlapping, and `quietRounds_` stretches the delay while nothing changes.
 */
#include "agents/SessionWatch.h"

#include "agents/SessionText.h"

#include <algorithm>
#include <array>
#include <map>

namespace plivok {

using namespace std::chrono_literals;

namespace {

constexpr std::array<Duration, 5> quietDelays{15s, 30s, 60s, 120s, 300s};

std::vector<PlivSession> live(const std::vector<PlivSession>& sessions)
{
    std::vector<PlivSession> found;
    std::ranges::copy_if(sessions, std::back_inserter(found), &PlivSession::isLive);
    return found;
}

} // namespace

SessionWatch::SessionWatch(SessionHost& host, ClaudeCode& claude, CodexRuns& codex, Clock& clock)
    : host_(host), claude_(claude), codex_(codex), clock_(clock)
{
}

Task<void> SessionWatch::run()
{
    for (;;) {
        const auto pace = co_await pollOnce();
        // Ends for good once no session is live; one added later needs a new `run`.
        if (pace.stop)
            co_return;
        co_await clock_.sleep(pace.delay);
    }
}

Task<SessionWatch::Pace> SessionWatch::pollOnce()
{
    auto watched = live(host_.sessions());
    if (watched.empty())
        co_return Pace{.stop = true};
    // Another poll is suspended in one of its awaits. This one changes nothing and looks again in
    // 2 s.
    if (refreshing_)
        co_return Pace{2s};
    // Reset also when the watch goes in the middle of a poll.
    struct Refreshing {
        bool& flag;
        explicit Refreshing(bool& f) : flag(f) { flag = true; }
        ~Refreshing() { flag = false; }
    } refreshing{refreshing_};
    // Taken before the Codex states are written, so that their changes also count as news below.
    const auto before = host_.states();

    std::vector<PlivSession> claude;
    for (const auto& session : watched) {
        if (session.isCodex())
            host_.setState(session.backgroundID,
                           codex_.isRunning(session) ? SessionState::working : SessionState::idle);
        else
            claude.push_back(session);
    }
    // A delay comes back only when the agents could not be listed; the quiet count then stays as
    // it was.
    if (!claude.empty())
        if (const auto delay = co_await refreshClaude(std::move(claude)))
            co_return Pace{*delay};

    // Read again, because the host's list may have changed during the await.
    const auto now = live(host_.sessions());
    if (std::ranges::any_of(now,
                            [&](const PlivSession& s) { return stateOf(s.backgroundID) == SessionState::working; })) {
        quietRounds_ = 0;
        co_return Pace{4s};
    }
    // The owner may be looking, so the delay stays at 15 s and the quiet count starts over.
    if (host_.isMenuOpen() || host_.isResumeAppFrontmost()) {
        quietRounds_ = 0;
        co_return Pace{15s};
    }
    // A round with a change waits 15 s; unchanged ones after it wait 30, 60, 120 and then 300 s,
    // where `min` holds the index.
    quietRounds_ = host_.states() == before ? quietRounds_ + 1 : 0;
    co_return Pace{quietDelays[std::size_t(std::min(quietRounds_, 4))]};
}

Task<std::optional<Duration>> SessionWatch::refreshClaude(std::vector<PlivSession> watched)
{
    const auto runs = co_await claude_.listAgents();
    // No answer is not an empty list, which would mark every watched session as stopped.
    if (!runs)
        co_return Duration{15s};
    std::map<QString, AgentInfo> byID;
    for (const auto& run : *runs)
        if (run.isBackground() && run.backgroundID)
            byID[*run.backgroundID] = run;
    for (const auto& session : watched) {
        const auto found = byID.find(session.backgroundID);
        const AgentInfo* run = found == byID.end() ? nullptr : &found->second;
        // A run still listed but without a process id counts as gone too.
        const bool gone = !run || !run->pid;
        host_.setState(session.backgroundID, gone                     ? SessionState::stopped
                                             : run->status == u"idle" ? SessionState::idle
                                                                      : SessionState::working);
        // A UUID, once known, is kept. Until then the listing is searched for one, and `handOff`
        // passes the session over.
        if (SessionText::isUUID(session.id))
            continue;
        if (run && run->sessionID && SessionText::isUUID(*run->sessionID)) {
            host_.update(session.backgroundID, [id = *run->sessionID](PlivSession& kept) { kept.id = id; });
            continue;
        }
        // A new run may not be listed yet, so it gets 120 s: gone at 90 s it is left alone, at 121
        // s it is marked failed.
        if (gone && clock_.now() - session.date.wall() > 120s)
            host_.update(session.backgroundID, [](PlivSession& kept) { kept.failed = true; });
    }
    // Comes last, because it decides by the states and ids just written.
    co_await handOff();
    co_return std::nullopt;
}

Task<void> SessionWatch::handOff()
{
    const auto copy = host_.sessions();
    for (auto record : copy) {
        if (record.handedOff || record.failed == true || !SessionText::isUUID(record.id) || record.isCodex()
            || stateOf(record.backgroundID) == SessionState::working)
            continue;
        const auto turns = claude_.turnCount(record);
        // An unknown count compares as 0 but is recorded below as unknown.
        const std::int64_t count = turns.value_or(0);
        const auto now = clock_.now();
        const bool added = record.addedToClaude == true;
        bool open = false;
        // The first opening needs a turn, or an age above 900 s. Later ones need new turns: after
        // an opening at 3, a count of 5 opens again and 3 does not.
        if (!added)
            open = count > 0 || now - record.date.wall() > 900s;
        else
            open = record.turnsInClaude.value_or(0) < count;
        if (!added && !open)
            continue;
        if (open) {
            // Openings of one session are at least 300 s apart, and none happens while the owner
            // was active in that application within the last 20 s.
            bool held = !host_.canResume() || (record.addedToClaudeAt && now - record.addedToClaudeAt->wall() < 300s);
            if (!held)
                held = co_await ownerActiveInResumeApp(20s);
            // Recorded only once the app took the session: one that never opened is tried again.
            const bool opened = !held && co_await host_.openResume(record, false);
            if (opened) {
                const auto at = ReferenceTime::from(clock_.now());
                // Applied to the host's session and to the local `record`, so that the check of
                // `seenWhole` uses the new count.
                const auto change = [turns, at](PlivSession& kept) {
                    kept.addedToClaude = true;
                    kept.turnsInClaude = turns;
                    kept.addedToClaudeAt = at;
                };
                host_.update(record.backgroundID, change);
                change(record);
            } else if (!added) {
                // A session added earlier goes on even when held: it may already be shown whole
                // and ready to be finished.
                continue;
            }
        }
        const bool seenWhole = count <= record.turnsInClaude.value_or(0);
        if (!seenWhole)
            continue;
        // Read afresh, because the awaits above may have let the state change.
        const auto state = stateOf(record.backgroundID);
        if (state == SessionState::stopped) {
            host_.update(record.backgroundID, [](PlivSession& kept) { kept.handedOff = true; });
        } else if (state == SessionState::idle && co_await ownerActiveInResumeApp(60s)) {
            // Marked as handed off only after the stop succeeded; otherwise the session stays
            // eligible for a later round.
            if (co_await claude_.stop(record)) {
                host_.update(record.backgroundID, [](PlivSession& kept) { kept.handedOff = true; });
                host_.setState(record.backgroundID, SessionState::stopped);
            }
        }
    }
}

std::optional<SessionState> SessionWatch::stateOf(const QString& backgroundID) const
{
    const auto states = host_.states();
    const auto found = states.find(backgroundID);
    // A session without a state gives nothing, which does not equal `working`, so `handOff` does
    // not skip it for that.
    if (found == states.end())
        return std::nullopt;
    return found->second;
}

Task<bool> SessionWatch::ownerActiveInResumeApp(Duration within)
{
    if (!host_.isResumeAppFrontmost())
        co_return false;
    const auto since = co_await host_.sinceLastInput();
    // Unknown counts as active: an opening then waits rather than cut into the owner's typing.
    co_return !since || *since < within;
}

} // namespace plivok
