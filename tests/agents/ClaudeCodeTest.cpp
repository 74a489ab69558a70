/*
 * Runs ClaudeCode against a stub tool and checks the command line it builds, how it reads the
 * tool's output, and how it ends runs. A test first scripts the stub's answers with say(), then
 * calls start, run or stop through a real ProcessRunner, and finally inspects what the stub
 * recorded in its folder. Time limits and pauses follow a ManualClock, so a test that involves
 * them has to advance it while the task is waiting. Several tests also check that no temporary
 * output is left behind.
 */
#include "agents/ClaudeCode.h"
#include "agents/SessionError.h"
#include "tests/agents/StubTools.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <csignal>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::StubTools;

// The order of the members matters: the runner holds on to the clock, and the tool wrapper uses
// the places, the runner and the clock, so each must be built before its user and destroyed after
// it.
struct Claude : StubTools {
    ManualClock clock;
    ProcessRunner runner{clock};
    // Can be changed after construction: the wrapper looks at it on a later start, which the check
    // for a tool that is not installed relies on.
    AgentPlaces where = places();
    ClaudeCode claude{where, runner, clock};

    Claude() { install("claude"); }

    // Runs a launch that is meant to fail and returns the reason. A launch that succeeds is
    // reported as a test failure at once, so the value returned then cannot pass unnoticed, even
    // where the caller expects "failed".
    SessionError::Case failure(Task<PlivSession> start)
    {
        try {
            (void)test::run(std::move(start));
        } catch (const SessionError& error) {
            return error.which();
        }
        ADD_FAILURE() << "the launch did not fail";
        return SessionError::Case::failed;
    }
    // An absent tmp folder counts as holding no leftovers, because the iterator then sets the
    // error and the loop does not start.
    [[nodiscard]] bool leftOutput() const
    {
        std::error_code error;
        for (fs::directory_iterator it(root / "tmp", error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().starts_with("pliv-claude-"))
                return true;
        return false;
    }
};

TEST(ClaudeCode, LaunchGivesTheToolExactlyItsArgumentsInTheFolder)
{
    Claude c;
    c.say("agents", R"(warning first
[{"id":"1a2b3c","kind":"background","pid":7,"sessionId":"0F6E2B8C-2E86-4A8B-9A53-2B7B9E7A4D11"}])");
    const auto folder = QString::fromStdString(c.project.string());
    // Two files share Downloads/x, which must be passed to --add-dir once. The docs folder gets no
    // --add-dir of its own, as it lies inside the project folder, which is passed anyway.
    const std::vector<fs::path> attachments{c.project / "docs/a.png", c.root / "Downloads/x/b.pdf",
                                            c.root / "Downloads/x/c.txt", c.project / "d.txt"};
    const auto session = test::run(
        c.claude.start(QStringLiteral("\n  - Napraw $(touch pwned) \"to\" `id`\ndalej"), folder, attachments));

    const auto x = QString::fromStdString((c.root / "Downloads/x").string());
    // The prompt reaches the tool unchanged, with its leading line break, and the file list is
    // appended. Passing both values to one arg() call fills the places in a single pass, so a
    // percent sign in a path is not taken for a place.
    const auto prompt = QStringLiteral("\n  - Napraw $(touch pwned) \"to\" `id`\ndalej\n\nZałączniki z iPhone'a (przez "
                                       "Plivok):\n- %1/docs/a.png\n- %2/b.pdf\n- %2/c.txt\n- %1/d.txt")
                            .arg(folder, x);
    // The title is the first line with text, without its indent and list dash, so "dalej" is not
    // in it. It is joined to its option by an equals sign, which keeps it one word whatever it
    // begins with.
    const std::vector<QString> expected{u"--bg"_qs,
                                        u"--permission-mode"_qs,
                                        u"auto"_qs,
                                        u"--remote-control=Napraw $(touch pwned) \"to\" `id`"_qs,
                                        u"--name=Napraw $(touch pwned) \"to\" `id`"_qs,
                                        u"--add-dir"_qs,
                                        x,
                                        u"--add-dir"_qs,
                                        folder,
                                        u"--"_qs,
                                        prompt};
    EXPECT_EQ(c.recordedArguments(), expected);
    EXPECT_EQ(c.recordedFolder(), folder);
    // Had a shell expanded the prompt, touch would have left this file in the folder where it ran.
    EXPECT_FALSE(fs::exists(c.project / "pwned"));
    EXPECT_FALSE(fs::exists(c.stub / "pwned"));
    EXPECT_EQ(session.backgroundID, u"1a2b3c");
    EXPECT_EQ(session.id, u"0F6E2B8C-2E86-4A8B-9A53-2B7B9E7A4D11");
    EXPECT_EQ(session.attachments.size(), 4u);
    EXPECT_FALSE(session.link);
    EXPECT_FALSE(c.leftOutput());
}

TEST(ClaudeCode, PromptStartingWithADashStaysAPrompt)
{
    Claude c;
    c.say("agents", R"([{"id":"1a2b3c","kind":"background","sessionId":"s"}])");
    (void)test::run(
        c.claude.start(u"--dangerously-skip-permissions"_qs, QString::fromStdString(c.project.string()), {}));
    // What matters is the end of the list: the double dash must come directly before the prompt,
    // or the tool would take the prompt for an option.
    const auto words = c.recordedArguments();
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words[words.size() - 2], u"--");
    EXPECT_EQ(words.back(), u"--dangerously-skip-permissions");
}

TEST(ClaudeCode, LaunchOutcomes)
{
    // Text about trust outranks a usable id, and so does a non-zero exit status. The ids 1A2B3C,
    // in upper case, and 1a2b3, with five characters, are refused. The last row shows that the
    // wording around the id may vary and that an id of ten characters is taken whole.
    const struct {
        std::string output;
        int status;
        std::optional<SessionError::Case> failure;
    } cases[] = {
        {"Folder Not Trusted here\nbackgrounded: 1a2b3c", 0, SessionError::Case::untrusted},
        {"backgrounded: 1a2b3c", 1, SessionError::Case::failed},
        {"backgrounded: 1A2B3C", 0, SessionError::Case::failed},
        {"backgrounded: 1a2b3", 0, SessionError::Case::failed},
        {"nothing", 0, SessionError::Case::failed},
        {"ok, backgrounded - 1a2b3c4d5e", 0, std::nullopt},
    };
    for (const auto& row : cases) {
        // A new stub for each row keeps files written by one launch from answering for the next.
        Claude c;
        c.say("launch", row.output);
        c.say("status", std::to_string(row.status));
        c.say("agents", R"([{"id":"1a2b3c4d5e","kind":"background","sessionId":"s"}])");
        const auto folder = QString::fromStdString(c.project.string());
        if (row.failure)
            EXPECT_EQ(c.failure(c.claude.start(u"p"_qs, folder, {})), *row.failure) << row.output;
        else
            EXPECT_EQ(test::run(c.claude.start(u"p"_qs, folder, {})).backgroundID, u"1a2b3c4d5e");
        EXPECT_FALSE(c.leftOutput());
    }
}

TEST(ClaudeCode, UnfitPromptsAndMissingThingsRunNothing)
{
    Claude c;
    const auto folder = QString::fromStdString(c.project.string());
    // Program arguments are C strings, so a NUL would cut the prompt short.
    EXPECT_EQ(c.failure(c.claude.start(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), folder, {})),
              SessionError::Case::unfitPrompt);
    // Linux limits a single argument to 128 KiB, or 131,072 bytes, which 200,000 letters exceed.
    EXPECT_EQ(c.failure(c.claude.start(QString(200'000, u'x'), folder, {})), SessionError::Case::unfitPrompt);
    EXPECT_EQ(c.failure(c.claude.start(u"p"_qs, folder + u"-gone"_qs, {})), SessionError::Case::missingFolder);
    // The stub writes "args" when it runs, so its absence shows that these launches were refused
    // beforehand.
    EXPECT_FALSE(fs::exists(c.stub / "args"));

    c.where.claudeCandidates = {c.root / "nowhere/claude"};
    EXPECT_EQ(c.failure(c.claude.start(u"p"_qs, folder, {})), SessionError::Case::notInstalled);
}

TEST(ClaudeCode, AFolderTheShellCannotEnterIsMissing)
{
    Claude c;
    const auto gone = QString::fromStdString((c.root / "gone").string());
    try {
        (void)test::run(c.claude.run({u"x"_qs}, gone, 5s, true));
        ADD_FAILURE();
    } catch (const SessionError& error) {
        EXPECT_EQ(error.which(), SessionError::Case::missingFolder);
    }
    // The last argument decides how the same failure is reported: with true it becomes a
    // SessionError for a missing folder, with false it stays a ProcessError.
    EXPECT_THROW((void)test::run(c.claude.run({u"x"_qs}, gone, 5s, false)), ProcessError);
    EXPECT_FALSE(c.leftOutput());
}

TEST(ClaudeCode, AToolThatIgnoresItsTimeLimitIsKilled)
{
    Claude c;
    std::optional<ClaudeCode::Result> result;
    Scope scope;
    // The lambda takes parameters instead of capturing, because the closure is gone after this
    // statement while the coroutine goes on; parameters live in its frame. The result is declared
    // before the scope, so it outlives the task that writes to it.
    scope.spawn([](ClaudeCode& claude, QString home, std::optional<ClaudeCode::Result>& out) -> Task<void> {
        out = co_await claude.run({u"hang"_qs}, home, 10s, false);
    }(c.claude, QString::fromStdString(c.home.string()), result));
    // The clock may move only once the tool is known to be running, so that the limit meets a live
    // process.
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(c.stub / "hanging"); }));
    c.clock.advance(10s); // asked to end; it does not
    // Three seconds after being asked to end, the process is killed, which cannot be ignored.
    c.clock.advance(3s);
    ASSERT_TRUE(test::waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(result->status.signal, SIGKILL);
    EXPECT_FALSE(c.leftOutput());
}

TEST(ClaudeCode, ListingIsReadFromTheFirstBracket)
{
    const struct {
        const char* output;
        // Nothing means that the output held no usable listing, which differs from a listing with
        // no runs. A single element that is not an object spoils the whole listing, while a field
        // of the wrong type does not.
        std::optional<std::size_t> count;
    } cases[] = {
        {"Update available\n[{\"id\":\"a\",\"pid\":\"7\"},{\"id\":3,\"kind\":\"background\"}]", 2},
        {"[]", 0},
        {"no listing", std::nullopt},
        {"{\"id\":\"a\"}", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& row : cases) {
        const auto runs = AgentInfo::listing(QString::fromUtf8(row.output));
        ASSERT_EQ(runs.has_value(), row.count.has_value()) << row.output;
        if (runs)
            EXPECT_EQ(runs->size(), *row.count);
    }
    // A wrongly typed field is left empty and the rest of its entry is kept: the pid "7" is a
    // string, and the id 3 is a number.
    const auto typed = AgentInfo::listing(u"[{\"id\":\"a\",\"pid\":\"7\"},{\"id\":3,\"pid\":9}]");
    EXPECT_EQ((*typed)[0].backgroundID, u"a");
    EXPECT_FALSE((*typed)[0].pid);
    EXPECT_FALSE((*typed)[1].backgroundID);
    EXPECT_EQ((*typed)[1].pid, 9);
}

TEST(ClaudeCode, StopWaitsUntilTheRunIsGone)
{
    Claude c;
    PlivSession session;
    session.backgroundID = u"1a2b3c"_qs;
    // The id matches but the kind is not "background", so the run already counts as gone and one
    // listing is enough.
    c.say("agents", R"([{"id":"1a2b3c","kind":"agent","pid":1}])");
    EXPECT_TRUE(test::run(c.claude.stop(session)));
    EXPECT_EQ(c.listings(), 1);
    std::ifstream stopped(c.stub / "stopped");
    std::string line;
    std::getline(stopped, line);
    EXPECT_EQ(line, "1a2b3c");

    c.say("agents", R"([{"id":"1a2b3c","kind":"background","pid":1}])");
    // Starts as true so that the final false can only come from stop; the second flag tells when
    // the answer has arrived.
    bool gone = true, done = false;
    Scope scope;
    scope.spawn([](ClaudeCode& claude, PlivSession s, bool& gone, bool& done) -> Task<void> {
        gone = co_await claude.stop(std::move(s));
        done = true;
    }(c.claude, session, gone, done));
    // Time moves only while the stop waits; each listing comes after one more pause.
    ASSERT_TRUE(test::waitFor([&] {
        if (!done)
            c.clock.advance(50ms);
        return done;
    }));
    // The count stood at 1 after the first stop, so this one looked ten more times before giving
    // up on a run that stayed listed.
    EXPECT_EQ(c.listings(), 11);
    EXPECT_FALSE(gone);
}

TEST(ClaudeCode, TurnsAreCountedInTheTranscript)
{
    Claude c;
    PlivSession session;
    session.id = u"0F6E2B8C-2E86-4A8B-9A53-2B7B9E7A4D11"_qs;
    session.folder = QString::fromStdString(c.project.string());
    EXPECT_FALSE(c.claude.turnCount(session));
    std::string name = c.project.string();
    // The transcript folder is named after the project path with everything but letters and digits
    // turned into dashes, so /tmp/a_b becomes -tmp-a-b. The cast is needed because isalnum is
    // undefined for negative values.
    std::ranges::replace_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '-');
    const auto transcript = c.home / ".claude/projects" / name / (session.id.toStdString() + ".jsonl");
    fs::create_directories(transcript.parent_path());
    // The match is on exact text, not on parsed JSON. The first line counts, the second does not
    // because of the space after its colon, and the third counts once, since the escaped copy
    // inside its string does not match: 1 + 0 + 1 = 2. The temporary stream closes at the end of
    // the statement, so the text is on disk before it is counted.
    std::ofstream(transcript) << R"({"subtype":"turn_duration"}
{"subtype": "turn_duration"}
{"a":"\"subtype\":\"turn_duration\"", "subtype":"turn_duration"}
)";
    EXPECT_EQ(c.claude.turnCount(session), 2);
}

} // namespace
} // namespace plivok
