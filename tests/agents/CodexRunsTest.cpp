/*
 * Runs CodexRuns against a stub tool and checks what it passes on, how it judges a start from the
 * tool's events and exit status, and how it recognises or ends a run later. The stub's events go
 * to a log, which start looks at again and again until a thread appears, the run fails or time is
 * up. The fixture's start() drives that loop by moving a ManualClock and returns either the
 * session or the error as a value. A run that came up continues after start returns, so later
 * checks go by its process id.
 */
#include "agents/CodexRuns.h"
#include "agents/SessionError.h"
#include "tests/agents/StubTools.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <variant>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::StubTools;

const QString thread = QStringLiteral("5b0c2d3e-4f50-4a61-8b72-9c83d94ea5fb");
// Has to carry the same id as the constant above, which the tests expect back as the session's id.
const std::string started = R"({"type":"thread.started","thread_id":"5b0c2d3e-4f50-4a61-8b72-9c83d94ea5fb"})";

using Outcome = std::variant<PlivSession, SessionError>;

struct Codex : StubTools {
    ManualClock clock;
    ProcessRunner runner{clock};
    AgentPlaces where = places();
    CodexRuns codex{where, runner, clock};
    // Only named here, not created: making the folder is left to a start that gets as far as
    // running the tool.
    fs::path logs = root / "support/codex";

    Codex()
    {
        install("codex");
        // The default project is trusted from the outset, so a test has to arrange trust only for
        // other folders.
        codexTrusts({project});
    }
    // A run outlives its start: one that lingers is ended here, when its process is still this stand-in.
    ~Codex()
    {
        const auto pid = toolPid();
        if (!pid || !fs::exists(stub / "linger"))
            return;
        // A process id can be reused, so the command line is checked for this test's own stub path
        // before anything is killed. If the process is gone, the file does not open, the text is
        // empty and no signal is sent.
        std::ifstream file("/proc/" + std::to_string(*pid) + "/cmdline");
        const std::string command{std::istreambuf_iterator<char>(file), {}};
        if (command.find((root / "bin/codex").string()) != std::string::npos)
            ::kill(-*pid, SIGKILL);
    }

    // Gives nothing until the stub has written a number, so it also tells whether the tool has
    // begun.
    [[nodiscard]] std::optional<pid_t> toolPid() const
    {
        std::ifstream file(stub / "pid");
        pid_t pid = 0;
        return file >> pid ? std::optional(pid) : std::nullopt;
    }

    // Time moves only while the start waits between two looks at the log, once the tool has begun.
    Outcome start(QString prompt, std::vector<fs::path> attachments = {}, const std::optional<fs::path>& folder = {})
    {
        // Declared before the scope so that the coroutine's reference to it stays valid for as
        // long as the task can run.
        std::optional<Outcome> outcome;
        Scope scope;
        scope.spawn([](CodexRuns& codex, QString prompt, QString folder, std::vector<fs::path> attachments,
                       fs::path logs, std::optional<Outcome>& out) -> Task<void> {
            try {
                out =
                    co_await codex.start(std::move(prompt), std::move(folder), std::move(attachments), std::move(logs));
            } catch (const SessionError& error) {
                out = error;
            }
        }(codex, std::move(prompt), QString::fromStdString(folder.value_or(project).string()), std::move(attachments),
                                                                   logs, outcome));
        EXPECT_TRUE(test::waitFor([&] {
            // Moves time only when something is waiting on the clock and the tool has written its
            // pid; otherwise the time limit could run out before the tool had a chance to speak.
            // At 200 ms a step, a limit of 30 s takes 150 steps.
            if (!outcome && clock.pending() && fs::exists(stub / "pid"))
                clock.advance(200ms);
            return outcome.has_value();
        }));
        // If the wait itself runs out, a recognisable error stands in for the outcome, so callers
        // can still inspect a value.
        return outcome.value_or(SessionError(SessionError::Case::failed, CodeAgent::codex, u"unfinished"_qs));
    }
};

TEST(CodexRuns, TheToolGetsItsArgumentsInTheFolderItselfAsOneWord)
{
    Codex c;
    // Quotes, spaces and a command substitution in one path: the folder arrives intact only if it
    // is handed over as a single word that no shell expands.
    const auto folder = c.home / "moje 'projekty' \"x\" $(id)";
    fs::create_directories(folder);
    c.codexTrusts({folder});
    // The first line is shell noise, which must be skipped rather than end the search for the
    // thread.
    c.say("events", "zsh: no such plugin\n" + started + "\n");
    // Only the JPG and HEIC files are passed with --image, and the upper-case ending still counts.
    // All three are listed in the prompt, which is the only place where the PDF appears.
    const std::vector<fs::path> attachments{c.root / "a.JPG", c.root / "b.pdf", c.root / "c.heic"};
    const auto outcome = c.start(u"-- napraw"_qs, attachments, folder);

    ASSERT_TRUE(std::holds_alternative<PlivSession>(outcome));
    const auto& session = std::get<PlivSession>(outcome);
    const auto path = [](const fs::path& file) { return QString::fromStdString(file.string()); };
    const std::vector<QString> expected{
        u"exec"_qs,
        u"--json"_qs,
        u"--approve-for-me"_qs,
        u"--skip-git-repo-check"_qs,
        u"--image"_qs,
        path(attachments[0]),
        u"--image"_qs,
        path(attachments[2]),
        u"--"_qs,
        u"-- napraw\n\nZałączniki z iPhone'a (przez Plivok):\n- "_qs + path(attachments[0]) + u"\n- "_qs
            + path(attachments[1]) + u"\n- "_qs + path(attachments[2]),
    };
    EXPECT_EQ(c.recordedArguments(), expected);
    EXPECT_EQ(c.recordedFolder(), path(folder));

    EXPECT_EQ(session.id, thread);
    EXPECT_EQ(session.backgroundID, thread);
    EXPECT_EQ(session.agent, CodeAgent::codex);
    // The session keeps the text as it was typed, without the appended file list.
    EXPECT_EQ(session.prompt, u"-- napraw");
    // The stub wrote down its own pid, so this shows that the session points at the tool itself
    // and not at a process in front of it.
    EXPECT_EQ(session.pid, c.toolPid());
    EXPECT_FALSE(session.link);
    ASSERT_TRUE(session.log);
    const fs::path log = session.log->toStdString();
    EXPECT_EQ(log.parent_path(), c.logs);
    // Only the owner may enter the folder or read the log: 0700 and 0600. The mask leaves out
    // special bits such as setgid, which a parent folder can pass on.
    EXPECT_EQ(fs::status(c.logs).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The run ended by itself, which the first look after it notices.
    EXPECT_FALSE(c.codex.isRunning(session));
}

TEST(CodexRuns, HowARunEndsDecidesWhatThePhoneReads)
{
    const std::string failed = R"({"type":"turn.failed","error":{"message":"brak limitu"}})";
    // Here the error is a plain string instead of an object with a message, so it marks a failure
    // without giving any words for it.
    const std::string bare = R"({"type":"turn.failed","error":"x"})";
    const std::string error = R"({"type":"error","message":"zły klucz"})";
    // A failed turn counts even when the exit status is 0. Its own message is used if it has one,
    // then that of an earlier error event, as in the fourth row, and otherwise the general text.
    // Status 97 reads as a missing folder and outranks the error's message. A first thread event
    // without an id is not made good by a later complete one, and a thread that comes only after
    // 262,144 bytes of other output is not found.
    const struct {
        std::string events;
        int status;
        std::optional<QString> message; // nothing: the session started
    } cases[] = {
        {started + "\n", 0, std::nullopt},
        {started + "\n", 1, u"Sesja nie ruszyła"_qs},
        {started + "\n" + failed + "\n", 0, u"Codex: brak limitu"_qs},
        {error + "\n" + started + "\n" + bare + "\n", 1, u"Codex: zły klucz"_qs},
        {started + "\n" + bare + "\n", 0, u"Sesja nie ruszyła"_qs},
        {error + "\n", 1, u"Codex: zły klucz"_qs},
        {error + "\n", 97, u"Tego folderu już nie ma"_qs},
        {R"({"type":"thread.started"})"
         "\n" + started
             + "\n",
         0, u"Sesja nie ruszyła"_qs},
        {std::string(262'144, 'x') + "\n" + started + "\n", 0, u"Sesja nie ruszyła"_qs},
        {"not json\n", 0, u"Sesja nie ruszyła"_qs},
    };
    for (const auto& row : cases) {
        Codex c;
        c.say("events", row.events);
        c.say("status", std::to_string(row.status));
        const auto outcome = c.start(u"popraw"_qs);
        const auto* error = std::get_if<SessionError>(&outcome);
        if (row.message) {
            // The label is cut to 80 characters because one row is over 262,000 long.
            ASSERT_TRUE(error) << row.events.substr(0, 80);
            EXPECT_EQ(error->message(), *row.message) << row.events.substr(0, 80);
        } else {
            EXPECT_FALSE(error) << row.events.substr(0, 80);
        }
    }
}

TEST(CodexRuns, NothingRunsWithoutAToolAFolderTrustOrAFitPrompt)
{
    Codex c;
    const auto stranger = c.home / "obcy";
    fs::create_directories(stranger);
    // The "gone" folder is not trusted either, yet it is reported as missing, so existence takes
    // precedence over trust.
    const struct {
        const char* what;
        QString prompt;
        fs::path folder;
        SessionError::Case failure;
    } cases[] = {
        {"untrusted", u"p"_qs, stranger, SessionError::Case::untrusted},
        {"gone", u"p"_qs, c.home / "usunięty", SessionError::Case::missingFolder},
        {"NUL", u"a"_qs + QChar(0) + u"b"_qs, c.project, SessionError::Case::unfitPrompt},
        {"too long", QString(200'000, u'x'), c.project, SessionError::Case::unfitPrompt},
    };
    for (const auto& row : cases) {
        const auto outcome = c.start(row.prompt, {}, row.folder);
        ASSERT_TRUE(std::holds_alternative<SessionError>(outcome)) << row.what;
        EXPECT_EQ(std::get<SessionError>(outcome).which(), row.failure) << row.what;
    }
    // The project is trusted and the prompt fits, so the missing tool is the only reason left to
    // refuse.
    c.where.codexCandidates = {c.root / "nowhere/codex"};
    const auto outcome = c.start(u"p"_qs);
    ASSERT_TRUE(std::holds_alternative<SessionError>(outcome));
    EXPECT_EQ(std::get<SessionError>(outcome).which(), SessionError::Case::notInstalled);
    // Neither the stub's record nor the log folder exists, so every refusal above came before
    // anything was run or created.
    EXPECT_FALSE(fs::exists(c.stub / "args"));
    EXPECT_FALSE(fs::exists(c.logs));
}

TEST(CodexRuns, ARunThatCameUpWorksOnAndIsKnownAfterARestart)
{
    Codex c;
    c.say("events", started + "\n");
    // Keeps the stub alive after it has printed its events, so the run outlasts the start; the
    // fixture's destructor looks for the same file.
    c.say("linger", "yes");
    const auto outcome = c.start(u"popraw"_qs);
    ASSERT_TRUE(std::holds_alternative<PlivSession>(outcome));
    const auto& session = std::get<PlivSession>(outcome);
    EXPECT_TRUE(c.codex.isRunning(session));

    // Another instance of the program knows it by its process, which runs the Codex tool.
    CodexRuns later{c.where, c.runner, c.clock};
    EXPECT_TRUE(later.isRunning(session));
    auto stranger = session;
    // This test's own process is alive but is not the Codex tool, so a living pid alone must not
    // be enough.
    stranger.pid = std::int32_t(::getpid());
    EXPECT_FALSE(later.isRunning(stranger));

    ::kill(-*session.pid, SIGKILL);
    // A signal takes effect some time after kill returns, so both instances are asked repeatedly,
    // the one that started the run and the one that only knows its pid.
    EXPECT_TRUE(test::waitFor([&] { return !c.codex.isRunning(session); }));
    EXPECT_TRUE(test::waitFor([&] { return !later.isRunning(session); }));
}

TEST(CodexRuns, ARunGivenUpIsEndedEvenWhenItIgnoresBeingAsked)
{
    // There are two ways to give up: no thread appears before the time limit, or a thread appears
    // but its turn fails. The process is still alive in both, so it has to be ended.
    const struct {
        const char* what;
        std::string events;
        QString message;
    } cases[] = {
        {"no thread in 30 s", "banner\n", u"Sesja nie ruszyła"_qs},
        {"its first turn failed",
         started + "\n"
             + R"({"type":"turn.failed","error":{"message":"przerwane"}})"
               "\n",
         u"Codex: przerwane"_qs},
    };
    for (const auto& row : cases) {
        Codex c;
        c.say("events", row.events);
        c.say("linger", "stubborn");
        const auto outcome = c.start(u"popraw"_qs);
        ASSERT_TRUE(std::holds_alternative<SessionError>(outcome)) << row.what;
        EXPECT_EQ(std::get<SessionError>(outcome).message(), row.message) << row.what;
        const auto pid = c.toolPid();
        ASSERT_TRUE(pid);
        // The error is returned without waiting for the process to end: it has been asked to stop,
        // ignores that and is still there.
        EXPECT_TRUE(ProcessRunner::exists(*pid)) << row.what;
        // The kill depends on the clock, so the process lives on until these three seconds pass.
        // Its disappearance then happens in real time and has to be waited for.
        c.clock.advance(3s);
        EXPECT_TRUE(test::waitFor([&] { return !ProcessRunner::exists(*pid); })) << row.what;
    }
}

} // namespace
} // namespace plivok
