/*
 * Drives SessionWatch one step at a time on a clock that the tests move by hand. A test sets what
 * the stub tool lists, how many turns the transcript holds and what the desktop reports, then runs
 * one poll or one hand-off. A poll turns the listing into states and session ids kept by the host;
 * a hand-off reads those states and the transcript to decide whether to open the session in the
 * desktop app, stop its background run or leave it alone. Host records the results, so the checks
 * read its list, its states and the openings asked for.
 */
#include "agents/SessionWatch.h"
#include "agents/ProjectFolders.h"
#include "tests/agents/StubTools.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fstream>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::StubTools;

// Several sessions in a test may carry this same id; they are told apart by their background id,
// which is also the key of the states.
const QString uuid = QStringLiteral("0F6E2B8C-2E86-4A8B-9A53-2B7B9E7A4D11");

// The Station's side as the watch reaches it: the list, the states and what the desktop says.
struct Host final : SessionHost {
    std::vector<PlivSession> list;
    std::map<QString, SessionState> stateMap;
    bool menuOpen = false;
    bool frontmost = false;
    bool resumable = true;
    bool opens = true;
    std::optional<Duration> idle;
    /// Every opening asked for, with whether the app was to come forward.
    std::vector<std::pair<QString, bool>> opened;

    // Returns a copy, so the watch can change a stored session only through update().
    [[nodiscard]] std::vector<PlivSession> sessions() const override { return list; }
    [[nodiscard]] std::map<QString, SessionState> states() const override { return stateMap; }
    void setState(const QString& backgroundID, SessionState state) override { stateMap[backgroundID] = state; }
    void update(const QString& backgroundID, std::function<void(PlivSession&)> change) override
    {
        // An unknown background id changes nothing; with duplicates, the first one is changed.
        const auto found = std::ranges::find(list, backgroundID, &PlivSession::backgroundID);
        if (found != list.end())
            change(*found);
    }
    [[nodiscard]] bool isMenuOpen() const override { return menuOpen; }
    [[nodiscard]] bool isResumeAppFrontmost() const override { return frontmost; }
    [[nodiscard]] bool canResume() const override { return resumable; }
    Task<bool> openResume(PlivSession session, bool raise) override
    {
        // Recorded before the outcome is known, so the list counts attempts, including those that
        // report failure.
        opened.emplace_back(session.id, raise);
        co_return opens;
    }
    Task<std::optional<Duration>> sinceLastInput() override { co_return idle; }
};

// Members are built in this order and each uses those above it, so the clock comes first and the
// watch last.
struct Watch : StubTools {
    ManualClock clock;
    ProcessRunner runner{clock};
    AgentPlaces where = places();
    ClaudeCode claude{where, runner, clock};
    CodexRuns codex{where, runner, clock};
    Host host;
    SessionWatch watch{host, claude, codex, clock};

    Watch() { install("claude"); }

    // Returns a reference into the vector, valid only until the next add() may move the elements.
    PlivSession& add(QString id = uuid, QString backgroundID = u"1a2b3c"_qs)
    {
        PlivSession session;
        session.id = std::move(id);
        session.backgroundID = std::move(backgroundID);
        session.name = session.prompt = u"popraw"_qs;
        session.folder = QString::fromStdString(project.string());
        // The age of a session counts from this date, so a test ages it by advancing the clock
        // afterwards.
        session.date = ReferenceTime::from(clock.now());
        host.list.push_back(session);
        return host.list.back();
    }
    // An empty argument gives "[]", a readable listing without runs. That is not the same as
    // output that cannot be parsed, which leaves the states as they were.
    void lists(const std::string& run) { say("agents", "[" + run + "]"); }
    /// A transcript of the session with this many finished turns.
    void turns(const PlivSession& session, int count)
    {
        // The path depends on the session's folder and id, so both must be final before this is
        // called.
        const auto file = home / ".claude/projects" / ProjectFolders::transcriptFolderName(session.folder).toStdString()
                          / (session.id.toStdString() + ".jsonl");
        fs::create_directories(file.parent_path());
        // Replaces the file, so the count is the total of finished turns and not an addition.
        std::ofstream out(file);
        for (int i = 0; i < count; ++i)
            out << R"({"type":"system","subtype":"turn_duration"})" << '\n';
    }
    Duration poll() { return test::run(watch.pollOnce()).delay; }
    void handOff() { test::run(watch.handOff()); }
    [[nodiscard]] const PlivSession& first() const { return host.list.front(); }
};

TEST(SessionWatch, SlowsDownWhileNothingChanges)
{
    Watch w;
    w.add();
    w.lists(R"({"id":"1a2b3c","kind":"background","pid":7,"status":"idle"})");

    // The first poll learns a state, which counts as a change; then nothing changes.
    std::vector<Duration> delays;
    // The wait grows with the number of quiet rounds: 15 s after a change, then 30, 60 and 120 s,
    // and 300 s from the fourth quiet round on.
    for (int i = 0; i < 7; ++i)
        delays.push_back(w.poll());
    EXPECT_EQ(delays, (std::vector<Duration>{15s, 30s, 60s, 120s, 300s, 300s, 300s}));
    EXPECT_EQ(w.host.stateMap[u"1a2b3c"_qs], SessionState::idle);

    // A run at work is polled every 4 s, and the count starts again.
    w.lists(R"({"id":"1a2b3c","kind":"background","pid":7,"status":"busy"})");
    EXPECT_EQ(w.poll(), 4s);
    // A busy run resets the count, so the slowing down starts over once the run is idle again.
    EXPECT_EQ(w.watch.quietRounds(), 0);
    w.lists(R"({"id":"1a2b3c","kind":"background","pid":7,"status":"idle"})");
    EXPECT_EQ(w.poll(), 15s);
    EXPECT_EQ(w.poll(), 30s);

    // With the menu open, or the desktop app in front, it stays at 15 s.
    w.host.menuOpen = true;
    EXPECT_EQ(w.poll(), 15s);
    EXPECT_EQ(w.poll(), 15s);
    // An open menu does more than shorten the wait: it holds the count at zero, so polling resumes
    // its slowing from the start.
    EXPECT_EQ(w.watch.quietRounds(), 0);
    w.host.menuOpen = false;
    w.host.frontmost = true;
    EXPECT_EQ(w.poll(), 15s);
    w.host.frontmost = false;
    // The first quiet round after the app went behind, hence 30 s and a count of one.
    EXPECT_EQ(w.poll(), 30s);

    // A listing that cannot be read keeps the last state and comes back in 15 s.
    w.say("agents", "Error: not logged in");
    EXPECT_EQ(w.poll(), 15s);
    EXPECT_EQ(w.host.stateMap[u"1a2b3c"_qs], SessionState::idle);
    // The unreadable listing neither added a quiet round nor cleared the count.
    EXPECT_EQ(w.watch.quietRounds(), 1);
}

// A run counts as alive only with kind "background" and a pid; lacking either, or missing from the
// list, it is stopped. A live run is idle only if its status is exactly "idle", so "Idle" or no
// status at all means working.
TEST(SessionWatch, StatesComeFromTheBackgroundRunOfTheSession)
{
    const struct {
        const char* listing;
        SessionState state;
    } cases[] = {
        {R"({"id":"1a2b3c","kind":"background","pid":7,"status":"idle"})", SessionState::idle},
        {R"({"id":"1a2b3c","kind":"background","pid":7,"status":"Idle"})", SessionState::working},
        {R"({"id":"1a2b3c","kind":"background","pid":7})", SessionState::working},
        {R"({"id":"1a2b3c","kind":"background","status":"idle"})", SessionState::stopped},
        {R"({"id":"1a2b3c","kind":"agent","pid":7,"status":"idle"})", SessionState::stopped},
        {"", SessionState::stopped},
    };
    for (const auto& row : cases) {
        Watch w;
        w.add();
        w.lists(row.listing);
        (void)w.poll();
        EXPECT_EQ(w.host.stateMap[u"1a2b3c"_qs], row.state) << row.listing;
    }
}

TEST(SessionWatch, LearnsALateSessionIDAndGivesUpARunThatVanished)
{
    Watch w;
    // An id equal to the background id marks a session whose real id is not known yet.
    w.add(u"1a2b3c"_qs);
    w.add(u"4d5e6f"_qs, u"4d5e6f"_qs);
    w.add(uuid, u"778899"_qs);
    // The id offered here is not a UUID and must not be taken over. The other two sessions are
    // absent from the listing.
    w.lists(R"({"id":"1a2b3c","kind":"background","pid":7,"sessionId":"not-a-uuid"})");
    w.clock.advance(120s);
    (void)w.poll();
    EXPECT_EQ(w.host.list[0].id, u"1a2b3c");
    EXPECT_FALSE(w.host.list[1].failed) << "gone, but only just";

    // The limit is more than 120 s: at exactly 120 s the vanished run was still kept, and at 121 s
    // it is given up.
    w.clock.advance(1s);
    w.lists(R"({"id":"1a2b3c","kind":"background","pid":7,"sessionId":")" + uuid.toStdString() + R"("})");
    (void)w.poll();
    EXPECT_EQ(w.host.list[0].id, uuid);
    EXPECT_EQ(w.host.list[1].failed, true);
    EXPECT_FALSE(w.host.list[2].failed) << "a session whose id is known is never given up";

    // Nothing is left to watch once every session is handed off or given up.
    w.host.list[0].handedOff = true;
    w.host.list[2].failed = true;
    EXPECT_TRUE(test::run(w.watch.pollOnce()).stop);
}

TEST(SessionWatch, OpensInTheDesktopAppOnceThereIsSomethingNewToSee)
{
    Watch w;
    auto& session = w.add();
    // The state is set directly, as no poll runs in this test and the hand-off goes by what the
    // host holds.
    w.host.stateMap[session.backgroundID] = SessionState::idle;

    // Nothing finished and no transcript yet: left in the background for 900 s.
    w.handOff();
    w.clock.advance(900s);
    w.handOff();
    EXPECT_TRUE(w.host.opened.empty());
    // 900 s is still too early and 901 s is enough. The wait applies when there is no finished
    // turn to show.
    w.clock.advance(1s);
    w.handOff();
    ASSERT_EQ(w.host.opened.size(), 1u);
    // The false says that the app must not be brought to the front.
    EXPECT_EQ(w.host.opened.back(), std::pair(uuid, false));
    EXPECT_EQ(w.first().addedToClaude, true);
    EXPECT_EQ(w.first().turnsInClaude, std::nullopt) << "the transcript could not be read";
    EXPECT_NEAR(w.first().addedToClaudeAt->seconds, ReferenceTime::from(w.clock.now()).seconds, 1e-3);
    EXPECT_FALSE(w.first().handedOff);

    // A finished turn opens it again, but not within 300 s of the last opening.
    w.turns(session, 1);
    w.clock.advance(299s);
    w.handOff();
    EXPECT_EQ(w.host.opened.size(), 1u);
    // Exactly 300 s after the last opening is enough, unlike the 900 s above, which have to be
    // exceeded.
    w.clock.advance(1s);
    w.handOff();
    EXPECT_EQ(w.host.opened.size(), 2u);
    EXPECT_EQ(w.first().turnsInClaude, 1);

    // Nothing new: never again.
    w.clock.advance(3600s);
    // The recorded count and the transcript both say one turn, so no amount of waiting opens it
    // again.
    w.handOff();
    EXPECT_EQ(w.host.opened.size(), 2u);
}

TEST(SessionWatch, AFirstTurnOpensAtOnceUnlessTheOwnerIsTypingThere)
{
    Watch w;
    auto& session = w.add();
    w.host.stateMap[session.backgroundID] = SessionState::idle;
    w.turns(session, 1);
    // With the app in front, recent input holds the opening back: 19 s since the last key is too
    // recent, 20 s is not. The clock never moves here, so a finished turn needs no 900 s wait.
    w.host.frontmost = true;
    w.host.idle = 19s;
    w.handOff();
    EXPECT_TRUE(w.host.opened.empty());
    w.host.idle = 20s;
    w.handOff();
    EXPECT_EQ(w.host.opened.size(), 1u);
}

TEST(SessionWatch, AnOpeningThatDidNotHappenIsNotRecorded)
{
    Watch w;
    auto& session = w.add();
    w.host.stateMap[session.backgroundID] = SessionState::stopped;
    w.turns(session, 1);

    w.host.resumable = false; // nothing on this desktop opens resume links
    // With no app to take the link, openResume() is not even called, so the list of attempts stays
    // empty.
    w.handOff();
    EXPECT_TRUE(w.host.opened.empty());
    w.host.resumable = true;
    w.host.opens = false;
    w.handOff();
    EXPECT_EQ(w.host.opened.size(), 1u);
    EXPECT_FALSE(w.first().addedToClaude);
    EXPECT_FALSE(w.first().handedOff) << "a stopped run is handed off only once the app has it";

    w.host.opens = true;
    // The clock has not moved since the failed attempt. A retry is allowed at once because the
    // failure left no time of opening, and a stopped run is handed off in the same pass that opens
    // it.
    w.handOff();
    EXPECT_EQ(w.host.opened.size(), 2u);
    EXPECT_EQ(w.first().addedToClaude, true);
    EXPECT_TRUE(w.first().handedOff);
}

TEST(SessionWatch, SessionsThatAreNotForTheDesktopAppStayWhereTheyAre)
{
    Watch w;
    w.add(u"1a2b3c"_qs); // its session id was never learned
    // Changed before the next add(), which may invalidate this reference.
    auto& codex = w.add(uuid, u"5b0c2d3e-4f50-4a61-8b72-9c83d94ea5fb"_qs);
    codex.agent = CodeAgent::codex;
    w.add(uuid, u"778899"_qs).failed = true;
    w.add(uuid, u"aabbcc"_qs);
    w.host.stateMap[u"aabbcc"_qs] = SessionState::working;
    // Three finished turns and an hour of waiting would open an ordinary idle session, so it is
    // the exclusions that keep these four closed: unknown id, Codex, given up and still working.
    for (const auto& session : w.host.list)
        w.turns(session, 3);
    w.clock.advance(3600s);
    w.handOff();
    EXPECT_TRUE(w.host.opened.empty());
}

// A session the app holds completely is handed off at once if its run has stopped. An idle run is
// stopped first, and only while the app is in front with input less than 60 s ago; at 60 s, with
// the app behind or with work going on, the session stays.
TEST(SessionWatch, ASessionTheAppHasSeenWholeIsHandedOffOnceItsRunGivesWay)
{
    const struct {
        const char* what;
        SessionState state;
        bool frontmost;
        std::optional<Duration> idle;
        bool handedOff;
        bool stopped;
    } cases[] = {
        {"run stopped", SessionState::stopped, false, std::nullopt, true, false},
        {"idle, owner in the app", SessionState::idle, true, 59s, true, true},
        {"idle, owner away from the app", SessionState::idle, true, 60s, false, false},
        {"idle, app behind", SessionState::idle, false, 1s, false, false},
        {"working", SessionState::working, true, 1s, false, false},
    };
    for (const auto& row : cases) {
        Watch w;
        auto& session = w.add();
        session.addedToClaude = true;
        // Equal to the turns written to the transcript below, so the app has seen everything and
        // no new opening is due.
        session.turnsInClaude = 2;
        session.addedToClaudeAt = ReferenceTime::from(w.clock.now());
        w.turns(session, 2);
        w.host.stateMap[session.backgroundID] = row.state;
        w.host.frontmost = row.frontmost;
        w.host.idle = row.idle;
        // The run is missing from the listing after the stop, which lets the hand-off take it as
        // ended without waiting.
        w.lists("");
        w.handOff();
        EXPECT_EQ(w.first().handedOff, row.handedOff) << row.what;
        // The stub tool leaves this file when it is told to stop a run, so it tells a run that was
        // stopped from one that had already ended.
        EXPECT_EQ(fs::exists(w.stub / "stopped"), row.stopped) << row.what;
        if (row.stopped)
            EXPECT_EQ(w.host.stateMap[session.backgroundID], SessionState::stopped) << row.what;
        EXPECT_TRUE(w.host.opened.empty()) << row.what;
    }

    // A run that will not stop keeps its session in the background.
    Watch w;
    auto& session = w.add();
    session.addedToClaude = true;
    session.turnsInClaude = 0;
    w.host.stateMap[session.backgroundID] = SessionState::idle;
    w.host.frontmost = true;
    w.host.idle = 1s;
    // The run stays listed as alive even after the stop command, so the hand-off has to wait and
    // finally give up.
    w.lists(R"({"id":"1a2b3c","kind":"background","pid":7,"status":"idle"})");
    // Declared before the scope, so it outlives the task that writes to it.
    bool done = false;
    Scope scope;
    scope.spawn([](SessionWatch& watch, bool& done) -> Task<void> {
        co_await watch.handOff();
        done = true;
    }(w.watch, done));
    // The wait inside the hand-off follows the manual clock, which nobody else moves. The task
    // therefore runs in a scope while each check advances the time by 50 ms until it is done.
    ASSERT_TRUE(test::waitFor([&] {
        if (!done)
            w.clock.advance(50ms);
        return done;
    }));
    // The stop was asked for, but since the run lived on, neither the session nor its state may
    // change.
    EXPECT_TRUE(fs::exists(w.stub / "stopped"));
    EXPECT_FALSE(w.first().handedOff);
    EXPECT_EQ(w.host.stateMap[session.backgroundID], SessionState::idle);
}

} // namespace
} // namespace plivok
