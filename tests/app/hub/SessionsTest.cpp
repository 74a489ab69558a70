/*
 * Drives a SessionBook and the SessionControl on top of it, with fakes for the desktop, the
 * confirmations and the agents' tool, and a clock that moves only when told. The book holds the
 * sessions, the state of their runs and their stored list; the control reads and marks them while
 * it watches runs and hands sessions over to an application. A test puts a session in the book,
 * sets how the fakes will answer, calls the control, and then compares the book with what the
 * fakes recorded. Records are looked up by backgroundID, while links are built from id.
 */
#include "app/hub/SessionControl.h"
#include "platform/Settings.h"
#include "tests/app/hub/DesktopFakes.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace plivok::test;

namespace {

// An id of this form yields a resume or thread link. Plain words such as "watek" or "poprawki"
// yield none, and the tests use them for that case.
const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// Only builds the record; a test has to add it to the book before kept can find it. Sessions meant
// to stand side by side need ids of their own, because adding an id again replaces its earlier
// record.
PlivSession session(QString backgroundID, QString id = uuid)
{
    PlivSession made;
    made.id = std::move(id);
    made.backgroundID = std::move(backgroundID);
    made.name = QStringLiteral("Poprawki");
    made.prompt = QStringLiteral("popraw testy");
    made.folder = QStringLiteral("/projekt");
    return made;
}

// The order of the members matters, as they are built from top to bottom: settings needs root,
// book needs settings and clock, control needs book, and agents needs clock.
struct Sessions {
    std::filesystem::path root = test::freshFolder("sessions");
    Settings settings{root / "settings.json"};
    ManualClock clock;
    SessionBook book{settings, clock};
    SessionControl control{book};
    FakeDesktop desktop;
    FakeConfirmations confirmations;
    FakeAgents agents{clock};

    Sessions()
    {
        control.setDesktop(&desktop);
        control.setConfirmations(&confirmations);
        control.setAgents(&agents);
        // A handler for resume links is there by default, because a hand-over does not start
        // without one. A test of that case resets it.
        desktop.resumeHandler = QStringLiteral("resumer.desktop");
    }
    // Dereferences the result of find unchecked, so the session must be in the book.
    [[nodiscard]] const PlivSession& kept(const QString& backgroundID) const { return *book.find(backgroundID); }
};

} // namespace

TEST(Sessions, RowStates)
{
    struct Row {
        bool failed, handedOff, addedToClaude;
        std::optional<SessionState> state;
        SessionRowState shown;
    };
    using S = SessionState;
    using R = SessionRowState;
    // The rows fix the precedence: failed wins over handed off, and handed off wins over working.
    // A stopped run shows as inApp only if it was added to Claude; otherwise stopped, idle and
    // unknown states all show as ready.
    const Row rows[] = {
        {true, true, false, S::working, R::failed},    {false, true, false, S::working, R::inApp},
        {false, false, false, std::nullopt, R::ready}, {false, false, false, S::working, R::working},
        {false, false, false, S::idle, R::ready},      {false, false, true, S::stopped, R::inApp},
        {false, false, false, S::stopped, R::ready},
    };
    for (const auto& row : rows) {
        Sessions s;
        auto one = session(QStringLiteral("bg"));
        // False becomes an unset optional here, so these rows cover a record that carries no such
        // mark rather than one marked false.
        one.failed = row.failed ? std::optional(true) : std::nullopt;
        one.handedOff = row.handedOff;
        one.addedToClaude = row.addedToClaude ? std::optional(true) : std::nullopt;
        s.book.add(one);
        // Without a state in the row, setState is not called and the book knows nothing of the
        // run.
        if (row.state)
            s.book.setState(one.backgroundID, *row.state);
        EXPECT_EQ(s.book.rowState(s.kept(one.backgroundID)), row.shown) << int(row.shown);
    }
}

TEST(Sessions, CountsOnlyWorkingRunsNotHandedOff)
{
    Sessions s;
    auto away = session(QStringLiteral("a"), QStringLiteral("1"));
    away.handedOff = true;
    s.book.add(away);
    s.book.add(session(QStringLiteral("b"), QStringLiteral("2")));
    s.book.add(session(QStringLiteral("c"), QStringLiteral("3")));
    // Runs a and b work, but a is handed off, and c has no state at all, which leaves b as the
    // only one counted.
    for (const char* id : {"a", "b"})
        s.book.setState(QString::fromLatin1(id), SessionState::working);
    EXPECT_EQ(s.book.workingCount(), 1);
}

TEST(Sessions, KeepsTwentyNewestFirstAndForgetsARunWhole)
{
    Sessions s;
    // Adds bg0 to bg21, newest in front, so the limit of twenty leaves bg21 down to bg2. The next
    // add reuses id21 and takes the place of bg21, which is why bg20 comes second and the size
    // stays at twenty.
    for (int i = 0; i < 22; ++i)
        s.book.add(session(QStringLiteral("bg%1").arg(i), QStringLiteral("id%1").arg(i)));
    s.book.add(session(QStringLiteral("again"), QStringLiteral("id21"))); // the same session, newly started
    ASSERT_EQ(s.book.list().size(), 20U);
    EXPECT_EQ(s.book.list()[0].backgroundID, u"again");
    EXPECT_EQ(s.book.list()[1].backgroundID, u"bg20");

    // The id differs, so this record joins the older bg5 instead of replacing it; the limit takes
    // bg2 off the far end. Forgetting has to remove both records and the state, or find or state
    // would still answer for bg5.
    s.book.add(session(QStringLiteral("bg5"), QStringLiteral("twin"))); // a second record of one run
    s.book.setState(QStringLiteral("bg5"), SessionState::working);
    s.book.forget(QStringLiteral("bg5"));
    EXPECT_FALSE(s.book.find(QStringLiteral("bg5")));
    EXPECT_FALSE(s.book.state(QStringLiteral("bg5")));

    // A second book on the same settings must load an equal list, so the adds and the forgetting
    // have to be in the stored value and not just in memory.
    SessionBook reread{s.settings, s.clock};
    reread.load();
    EXPECT_EQ(reread.list(), s.book.list());
}

TEST(Sessions, AnUnreadableListStartsEmptyAndIsKeptAside)
{
    Sessions s;
    // An entry with nothing but an id cannot be read as a session.
    const auto stored = nlohmann::json::array({{{"id", "x"}}});
    s.settings.setValue(SessionBook::settingsKey, stored);
    s.book.load();
    EXPECT_TRUE(s.book.list().empty());
    s.book.add(session(QStringLiteral("new")));
    // Checked after an add, since storing the new list must not cost the old content. The end of
    // the key is the manual clock's time in UTC, so it does not depend on the day the test runs.
    EXPECT_EQ(s.settings.value(u"sessions.unreadable-20270115T080000Z"), stored);
}

TEST(Sessions, OneWatchAtATimeAndOnlyWhileASessionIsLive)
{
    Sessions s;
    s.control.startMonitor(false);
    EXPECT_EQ(s.agents.watches, 0); // nothing to watch

    s.book.add(session(QStringLiteral("live")));
    s.control.startMonitor(false);
    s.control.startMonitor(false);
    // watches counts every watch started, watching those still running. Passing false leaves a
    // running watch alone, so two calls start one; passing true ends it and starts another, giving
    // two started and one running.
    EXPECT_EQ(s.agents.watches, 1);
    s.control.startMonitor(true);
    EXPECT_EQ(s.agents.watches, 2);
    EXPECT_EQ(s.agents.watching, 1); // the first one was ended

    s.book.markHandedOff(QStringLiteral("live"));
    s.control.startMonitor(true);
    // The only session is now handed off, so the restart ends the old watch and finds no reason to
    // begin a new one.
    EXPECT_EQ(s.agents.watching, 0);
    EXPECT_FALSE(s.control.monitorRunning());
}

TEST(Sessions, ACodexRunOpensByItsThreadAndLeavesUnlessItWorks)
{
    struct Row {
        QString id;
        bool working;
        std::vector<FakeDesktop::Opened> opened;
        bool handedOff;
    };
    // A working run is opened but stays in the book as not handed off. An id that gives no thread
    // link opens nothing, yet the idle run is marked as handed off all the same.
    const Row rows[] = {
        {uuid, false, {{QStringLiteral("codex://threads/") + uuid, true}}, true},
        {uuid, true, {{QStringLiteral("codex://threads/") + uuid, true}}, false},
        {QStringLiteral("watek"), false, {}, true},
    };
    for (const auto& row : rows) {
        Sessions s;
        auto codex = session(QStringLiteral("run"), row.id);
        codex.agent = CodeAgent::codex;
        s.book.add(codex);
        if (row.working)
            s.book.setState(codex.backgroundID, SessionState::working);
        // Nothing is awaited here: for a Codex run the link and the mark must be in place when
        // open returns. Its run is never stopped, unlike that of a Claude session.
        s.control.open(codex);
        EXPECT_EQ(s.desktop.opened, row.opened) << row.id.toStdString();
        EXPECT_EQ(s.kept(codex.backgroundID).handedOff, row.handedOff) << row.id.toStdString();
        EXPECT_TRUE(s.agents.stopped.empty());
    }
}

TEST(Sessions, UnpluggingTheAgentsEndsTheirWatchAndHandOvers)
{
    Sessions s;
    s.book.add(session(QStringLiteral("bg")));
    // Holds the hand-over begun by open in its wait, as the answer comes only once the manual
    // clock has moved two seconds.
    s.agents.runAnswersAfter = std::chrono::seconds{2};
    s.control.startMonitor(false);
    s.control.open(s.kept(QStringLiteral("bg"))); // waits for the tool's list of runs
    ASSERT_EQ(s.agents.watching, 1);

    s.control.setAgents(nullptr);
    EXPECT_EQ(s.agents.watching, 0);
    EXPECT_FALSE(s.control.monitorRunning());
    // Five seconds is past the two the answer takes, so a hand-over that had outlived the agents
    // would now stop the run or open the link.
    s.clock.advance(std::chrono::seconds{5});
    EXPECT_TRUE(s.agents.stopped.empty());
    EXPECT_TRUE(s.desktop.opened.empty());
    EXPECT_FALSE(s.kept(QStringLiteral("bg")).handedOff);
    // Nothing is watched without them.
    s.control.startMonitor(true);
    EXPECT_EQ(s.agents.watches, 1);

    // Plugged in again, they are watched again.
    s.control.setAgents(&s.agents);
    s.control.startMonitor(false);
    EXPECT_EQ(s.agents.watching, 1);
}

TEST(Sessions, HandingOverAClaudeSession)
{
    using Run = AgentSessions::Run;
    const QString resume = QStringLiteral("claude://resume?session=") + uuid;
    struct Row {
        const char* what;
        std::optional<Run> run;
        bool answer;
        bool asked;
        bool handedOver;
    };
    // The question is asked only when the run has a process and its status is running or absent.
    // In the last three rows the prepared answer is no and the session still moves, which shows
    // that nobody was asked.
    const Row rows[] = {
        {"working, declined", Run{42, QStringLiteral("running")}, false, true, false},
        {"working without a status, accepted", Run{42, std::nullopt}, true, true, true},
        {"idle", Run{42, QStringLiteral("idle")}, false, false, true},
        {"no process", Run{std::nullopt, QStringLiteral("running")}, false, false, true},
        {"not listed", std::nullopt, false, false, true},
    };
    for (const auto& row : rows) {
        Sessions s;
        s.book.add(session(QStringLiteral("bg")));
        s.agents.run = row.run;
        s.confirmations.answer = row.answer;
        test::run(s.control.handOver(s.kept(QStringLiteral("bg"))));
        EXPECT_EQ(!s.confirmations.asked.empty(), row.asked) << row.what;
        const auto& after = s.kept(QStringLiteral("bg"));
        EXPECT_EQ(after.handedOff, row.handedOver) << row.what;
        // A completed hand-over leaves four traces: the marks on the record, the stop request, the
        // stopped state and the opened link. A declined one must leave the run and the desktop
        // untouched.
        if (row.handedOver) {
            EXPECT_EQ(after.addedToClaude, true) << row.what;
            EXPECT_EQ(s.agents.stopped, std::vector<QString>{QStringLiteral("bg")}) << row.what;
            EXPECT_EQ(s.book.state(QStringLiteral("bg")), SessionState::stopped) << row.what;
            EXPECT_EQ(s.desktop.opened, (std::vector<FakeDesktop::Opened>{{resume, true}})) << row.what;
        } else {
            EXPECT_TRUE(s.agents.stopped.empty()) << row.what;
            EXPECT_TRUE(s.desktop.opened.empty()) << row.what;
        }
    }
}

TEST(Sessions, HandedOffFailedAndUnknownSessions)
{
    Sessions s;
    // A run with a process and no status counts as working, so a hand-over that got as far as the
    // question would ask it.
    s.agents.run = AgentSessions::Run{42, std::nullopt};
    auto failed = session(QStringLiteral("failed"));
    failed.failed = true;
    auto away = session(QStringLiteral("away"));
    away.handedOff = true;
    s.book.add(failed);
    s.book.add(away);
    s.book.add(session(QStringLiteral("word"), QStringLiteral("poprawki")));

    test::run(s.control.handOver(failed));
    // This session was never added to the book, so there is nothing to hand over and no link may
    // open.
    test::run(s.control.handOver(session(QStringLiteral("gone"))));
    EXPECT_TRUE(s.desktop.opened.empty());

    test::run(s.control.handOver(away)); // only brought forward
    EXPECT_EQ(s.desktop.opened,
              (std::vector<FakeDesktop::Opened>{{QStringLiteral("claude://resume?session=") + uuid, true}}));

    // A session without a resume link is left as it is: its run goes on and it stays watched.
    s.desktop.opened.clear();
    test::run(s.control.handOver(s.kept(QStringLiteral("word"))));
    EXPECT_TRUE(s.desktop.opened.empty());
    EXPECT_FALSE(s.kept(QStringLiteral("word")).handedOff);
    EXPECT_TRUE(s.agents.stopped.empty());
    // The run would have raised the question, so an empty list shows that the link is checked
    // before anyone is asked or anything is stopped.
    EXPECT_TRUE(s.confirmations.asked.empty());
}

TEST(Sessions, HandedOverOnlyOnceStoppedAndOpened)
{
    const struct {
        const char* what;
        bool handler, stops, opens, stopped, handedOff;
    } rows[] = {
        {"no application for resume links", false, true, true, false, false},
        {"the run does not go", true, false, true, true, false},
        {"the app does not take the link", true, true, false, true, false},
        {"both work", true, true, true, true, true},
    };
    for (const auto& row : rows) {
        Sessions s;
        s.book.add(session(QStringLiteral("bg")));
        if (!row.handler)
            s.desktop.resumeHandler.reset();
        s.agents.stops = row.stops;
        s.desktop.linksOpen = row.opens;
        test::run(s.control.handOver(s.kept(QStringLiteral("bg"))));
        // The fake records the request to stop, not its success: in the second row the run stays
        // and the list is still filled.
        EXPECT_EQ(!s.agents.stopped.empty(), row.stopped) << row.what;
        EXPECT_EQ(s.kept(QStringLiteral("bg")).handedOff, row.handedOff) << row.what;
        // Comparing the optional with true treats an unset mark and a false one alike.
        EXPECT_EQ(s.kept(QStringLiteral("bg")).addedToClaude == true, row.handedOff) << row.what;
    }
}

TEST(Sessions, TheConfirmationNamesTheSession)
{
    Sessions s;
    s.confirmations.answer = false;
    // Called directly with a session outside the book, as the question needs only the record it is
    // given. Declining must come back as false.
    EXPECT_FALSE(test::run(s.control.confirmHandOverWhileWorking(session(QStringLiteral("bg")))));
    ASSERT_EQ(s.confirmations.asked.size(), 1U);
    const auto& asked = s.confirmations.asked[0];
    EXPECT_EQ(asked.message, u"Claude jeszcze pracuje");
    EXPECT_TRUE(asked.detail.contains(u"„Poprawki”")) << asked.detail.toStdString();
    EXPECT_EQ(asked.confirm, u"Przenieś");
    EXPECT_EQ(asked.cancel, u"Anuluj");
}

TEST(Sessions, ResumeLinksAndTheAppInFront)
{
    Sessions s;
    s.control.openResume(session(QStringLiteral("bg")), false);
    // The id is a plain word, so this call opens nothing and the list holds just the first link,
    // with the false that was passed along.
    s.control.openResume(session(QStringLiteral("bg"), QStringLiteral("slowo")), true);
    EXPECT_EQ(s.desktop.opened,
              (std::vector<FakeDesktop::Opened>{{QStringLiteral("claude://resume?session=") + uuid, false}}));

    // The application in front must equal the handler exactly: a longer name, a shorter one, or
    // either side unset is no match.
    const std::tuple<std::optional<QString>, std::optional<QString>, bool> fronts[] = {
        {QStringLiteral("claude-desktop.desktop"), QStringLiteral("claude-desktop.desktop"), true},
        {QStringLiteral("claude-desktop.desktop.old"), QStringLiteral("claude-desktop.desktop"), false},
        {QStringLiteral("claude-desktop"), QStringLiteral("claude-desktop.desktop"), false},
        {std::nullopt, QStringLiteral("claude-desktop.desktop"), false},
        {QStringLiteral("claude-desktop.desktop"), std::nullopt, false},
    };
    for (const auto& [front, handler, frontmost] : fronts) {
        s.desktop.front = front;
        s.desktop.resumeHandler = handler;
        EXPECT_EQ(s.control.isResumeAppFrontmost(), frontmost) << front.value_or(u"-"_qs).toStdString();
    }
}
