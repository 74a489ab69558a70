/*
 * Runs small shell scripts through ProcessRunner and checks program lookup, input and output, time
 * limits, cancelling, start failures and processes that outlive their handle. A test writes its
 * scripts with stub, describes the run in a spec, then either blocks in test::run or spawns the
 * task in a Scope so that it can act while the child is alive. Scripts watched in that way write
 * their own pid to a file that the test polls. Time limits follow the ManualClock, which moves
 * when a test advances it, while test::waitFor waits for what the real child does.
 */
#include "platform/Process.h"

#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

const std::vector<std::filesystem::path> systemTools = {"/usr/bin", "/bin"};

// Writes an executable shell script into a folder of the private home.
std::filesystem::path stub(const std::filesystem::path& folder, const char* name, const std::string& body)
{
    const auto path = folder / name;
    // The stream is a temporary, closed at the end of this statement. The script is therefore
    // complete and no longer open for writing when it is started; Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::string readFile(const std::filesystem::path& path)
{
    // A file that does not exist yet reads as an empty string, so the polling loops below can call
    // this before the child has written anything.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

ProcessRun runOf(std::filesystem::path program)
{
    ProcessRun spec;
    spec.program = std::move(program);
    // PATH lets the scripts find cat, head and sleep. HOME is left out on purpose of the checks:
    // the echoer script below must see it empty.
    spec.environment = {{"PATH", "/usr/bin:/bin"}};
    return spec;
}

pid_t waitForPid(const std::filesystem::path& file)
{
    pid_t pid = 0;
    test::waitFor([&] {
        // atoi gives 0 for a missing or empty file, which keeps the wait going. If the wait runs
        // out, 0 is returned, so callers check for a positive pid before they use it.
        pid = pid_t(std::atoi(readFile(file).c_str()));
        return pid > 0;
    });
    return pid;
}

class Processes : public ::testing::Test {
protected:
    std::filesystem::path folder = test::freshFolder("tools");
    // Declared before the runner, which is built with it, and therefore destroyed after it.
    ManualClock clock;
    ProcessRunner runner{clock};
};

} // namespace

TEST_F(Processes, FindsProgramsOnTheGivenPathOnly)
{
    const auto first = test::freshFolder("first");
    const auto second = test::freshFolder("second");
    // "tool" is runnable in both folders, so the copy that is found shows which folder was
    // searched first.
    stub(second, "tool", "exit 0");
    stub(first, "tool", "exit 0");
    std::ofstream(first / "plain") << "not runnable";
    stub(second, "plain", "exit 0");

    struct Case {
        std::filesystem::path program;
        std::vector<std::filesystem::path> path;
        std::optional<std::filesystem::path> found;
    };
    // A bare name is tried in each absolute folder in turn. A relative name with a slash is not
    // joined to the path: "./tool" stays unfound although first holds a tool. An absolute program
    // needs no path, but must be an executable file, not a folder.
    const Case cases[] = {
        {"tool", {first, second}, first / "tool"},
        {"tool", {second, first}, second / "tool"},
        {"plain", {first, second}, second / "plain"}, // a file without the execute bit is passed over
        {"tool", {"relative", second}, second / "tool"},
        {"tool", {}, std::nullopt},
        {"./tool", {first}, std::nullopt},
        {"sub/tool", {test::home()}, std::nullopt},
        {first / "tool", {}, first / "tool"},
        {first / "plain", {}, std::nullopt},
        {first, {}, std::nullopt},
    };
    for (const auto& [program, path, found] : cases)
        EXPECT_EQ(ProcessRunner::find(program, path), found) << program;
}

TEST_F(Processes, RunsWithItsInputEnvironmentAndFolder)
{
    const auto work = test::freshFolder("work");
    // printf repeats its format for every argument, so four values give four bars. HOME is unset
    // and leaves nothing between two of them. The folder goes to stderr, apart from the echoed
    // input.
    auto spec =
        runOf(stub(folder, "echoer", "cat; printf '%s|' \"$GREETING\" \"$HOME\" \"$1\" \"$2\"; pwd >&2; exit 3"));
    // Both must come back unchanged: the space does not split the first, and no shell expands or
    // runs the second.
    spec.arguments = {"two words", "$HOME;rm"};
    spec.environment["GREETING"] = "dzień dobry";
    spec.input = QByteArray("from stdin\n");
    spec.folder = work;
    const auto result = test::run(runner.run(std::move(spec)));
    EXPECT_EQ(result.status, (ExitStatus{3, std::nullopt}));
    EXPECT_EQ(result.output, "from stdin\ndzień dobry||two words|$HOME;rm|");
    EXPECT_EQ(result.errors.trimmed(), QByteArray::fromStdString(work.string()));
    EXPECT_FALSE(result.timedOut);
}

TEST_F(Processes, MergedOutputKeepsTheOrderWritten)
{
    // The middle line goes to stderr, so "a, b, c" comes out in order only if both streams are
    // collected as one.
    auto spec = runOf(stub(folder, "both", "echo a; echo b >&2; echo c"));
    spec.mergeErrors = true;
    const auto result = test::run(runner.run(std::move(spec)));
    EXPECT_EQ(result.output, "a\nb\nc\n");
    EXPECT_TRUE(result.errors.isEmpty());
}

TEST_F(Processes, KeepsOutputWithinItsLimitAndDrainsTheRest)
{
    // 300000 bytes are more than a Linux pipe holds by default (65536). If reading stopped at the
    // limit of 1000, head would block and the script would never reach its echo.
    auto spec = runOf(stub(folder, "chatty", "head -c 300000 /dev/zero; echo done >&2"));
    spec.outputLimit = 1000;
    const auto result = test::run(runner.run(std::move(spec)));
    EXPECT_TRUE(result.status.succeeded()) << "the child never blocked on a full pipe";
    EXPECT_EQ(result.output.size(), 1000);
    EXPECT_TRUE(result.outputCut);
    EXPECT_EQ(result.errors, "done\n");
    EXPECT_FALSE(result.errorsCut);
}

TEST_F(Processes, TimeLimitTerminatesThenKills)
{
    // advance is the clock time from the start to the expected signal: 30 s for SIGTERM, and 3 s
    // more for SIGKILL when the child ignores the first.
    struct Case {
        const char* name;
        std::string body;
        Duration advance;
        int signal;
    };
    // exec keeps the pid, so the number written by the shell is also that of the sleep which gets
    // the signal. The stubborn script ignores TERM before it writes its pid, so once the file is
    // there the trap is in place.
    const Case cases[] = {
        {"polite", "echo $$ > \"$1\"; echo started; exec sleep 1000", 30s, SIGTERM},
        {"stubborn", "trap '' TERM; echo $$ > \"$1\"; while :; do sleep 1; done", 30s + 3s, SIGKILL},
    };
    for (const auto& [name, body, advance, signal] : cases) {
        const auto pidFile = folder / (std::string(name) + ".pid");
        auto spec = runOf(stub(folder, name, body));
        spec.arguments = {QString::fromStdString(pidFile.string())};
        spec.timeLimit = 30s;
        // Declared before the scope because the coroutine writes through a reference to it; the
        // scope is destroyed first.
        std::optional<ProcessResult> result;
        Scope scope;
        // The lambda captures nothing and takes parameters instead. Those live in the coroutine's
        // frame, while captures would die with the temporary lambda at the end of this statement.
        scope.spawn([](Task<ProcessResult> run, std::optional<ProcessResult>& result) -> Task<> {
            result = co_await std::move(run);
        }(runner.run(std::move(spec)), result));
        const auto pid = waitForPid(pidFile);
        ASSERT_GT(pid, 0) << name;
        // One second short of the limit, the child must still be there. The next step adds 1 s for
        // the polite script (30 s in all) and 4 s for the stubborn one (33 s).
        clock.advance(29s);
        EXPECT_TRUE(ProcessRunner::exists(pid)) << name;
        clock.advance(advance - 29s);
        ASSERT_TRUE(test::waitFor([&] { return result.has_value(); })) << name;
        EXPECT_TRUE(result->timedOut) << name;
        EXPECT_EQ(result->status.signal, signal) << name;
        EXPECT_FALSE(ProcessRunner::exists(pid)) << name;
    }
}

TEST_F(Processes, CancellingEndsTheChild)
{
    const auto pidFile = folder / "cancelled.pid";
    auto spec = runOf(stub(folder, "long", "echo $$ > \"$1\"; exec sleep 1000"));
    spec.arguments = {QString::fromStdString(pidFile.string())};
    bool resumed = false;
    Scope scope;
    scope.spawn([](Task<ProcessResult> run, bool& resumed) -> Task<> {
        co_await std::move(run);
        resumed = true;
    }(runner.run(std::move(spec)), resumed));
    // Waiting for the pid makes sure that a running child is cancelled, not one that is still
    // starting.
    const auto pid = waitForPid(pidFile);
    ASSERT_GT(pid, 0);
    scope.cancel();
    EXPECT_TRUE(test::waitFor([&] { return !ProcessRunner::exists(pid); })) << "ended and reaped";
    // The awaiting coroutine is dropped, not resumed with a result.
    EXPECT_FALSE(resumed);
}

TEST_F(Processes, ReportsWhatCannotStart)
{
    // The literal is split because a hex escape takes every hex digit that follows, and E is one.
    // The file has the execute bit and the ELF magic but no valid header, so it is found and then
    // fails to execute.
    std::ofstream(folder / "garbage") << "\x7f"
                                         "ELF not really";
    std::filesystem::permissions(folder / "garbage", std::filesystem::perms::owner_all);
    struct Case {
        ProcessRun spec;
        ProcessError::Code code;
    };
    Case cases[] = {
        {runOf("no-such-tool"), ProcessError::Code::notFound},
        {runOf(folder / "garbage"), ProcessError::Code::cannotStart},
        {runOf(stub(folder, "fine", "exit 0")), ProcessError::Code::cannotStart},
    };
    cases[0].spec.searchPath = systemTools;
    // The program itself is fine here; the missing working folder is what stops the start.
    cases[2].spec.folder = folder / "gone";
    for (auto& [spec, code] : cases) {
        try {
            // The spec is not moved, since the messages below still read its program.
            test::run(runner.run(spec));
            ADD_FAILURE() << spec.program;
        } catch (const ProcessError& error) {
            EXPECT_EQ(error.code(), code) << spec.program;
        }
    }
}

TEST_F(Processes, StartedProcessOutlivesItsHandle)
{
    const auto log = folder / "detached.log";
    ProcessSpec spec;
    spec.program = stub(folder, "daemon", "echo started $$; echo oops >&2; exec sleep 1000");
    spec.environment = {{"PATH", "/usr/bin:/bin"}};
    pid_t pid = 0;
    {
        // Both streams go to one log. The inner block ends the handle's life while the child runs,
        // so the pid is copied out first.
        auto handle = runner.start(spec, log, log);
        pid = handle.pid();
        EXPECT_TRUE(handle.running());
        EXPECT_FALSE(handle.exit());
    }
    // "oops" is written after "started", so once it shows up both lines are in the log.
    ASSERT_TRUE(test::waitFor([&] { return readFile(log).find("oops") != std::string::npos; }));
    EXPECT_EQ(readFile(log).substr(0, 8), "started ");
    EXPECT_TRUE(ProcessRunner::exists(pid)) << "letting go of the handle left it running";
    EXPECT_EQ(::getsid(pid), pid) << "a session of its own, beyond the application's";
    EXPECT_EQ(ProcessRunner::executableOf(pid), std::filesystem::path("/usr/bin/sleep"));
    // The mask leaves the nine permission bits, which must be exactly 0600.
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ::kill(pid, SIGKILL);
    // The child belongs to this process and would stay a zombie until waited for, and no handle is
    // left to do that.
    EXPECT_TRUE(test::waitFor([&] { return !ProcessRunner::exists(pid); })) << "the runner reaped it";
}

TEST_F(Processes, HandleSeesTheEnd)
{
    ProcessSpec spec;
    // exit is built into the shell and the script names its interpreter in full, so this spec
    // needs no PATH.
    spec.program = stub(folder, "brief", "exit 4");
    auto handle = runner.start(spec, folder / "brief.log", folder / "brief.log");
    ASSERT_TRUE(test::waitFor([&] { return !handle.running(); }));
    EXPECT_EQ(handle.exit(), (ExitStatus{4, std::nullopt}));
}
