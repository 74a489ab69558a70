/*
 * Runs CodingSessions::handOver against an inbox that records what it is given and a host without
 * sessions, then checks what was filed, what was replied and whether the sent file is still there.
 * The fixture sets up one trusted project and one file on disk; a test sets the failure flags
 * first and then calls give(), which builds the object and runs the hand-over to its end. The last
 * test drops a CodingSessions while a pool thread is still blocked reading the tool's record, with
 * a named pipe holding that read open.
 */
#include "agents/CodingSessions.h"
#include "tests/agents/StubTools.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using test::StubTools;

// The agent inbox, as far as the hand-over reaches it: what it was given, and failures on request.
class RecordingDrop final : public AgentDrop {
public:
    // Fields stand in the order of put()'s parameters because put() fills them by position. The
    // time argument is not kept.
    struct Put {
        std::vector<fs::path> files;
        std::optional<QString> text;
        fs::path textFolder;
        std::optional<QString> folder;
        QString from;
    };
    // Both flags are read under the lock but set by tests without it, so they have to be set
    // before give() is called.
    bool putFails = false;
    bool hookFails = false;

    // A failing put throws before anything is recorded, so puts() lists successful filings and
    // stays empty after a failure. The interface makes this method const, hence the mutable
    // members it writes to.
    fs::path put(std::vector<fs::path> files, std::optional<QString> text, fs::path textFolder,
                 std::optional<QString> folder, QString from, WallTime) const override
    {
        const std::lock_guard lock(mutex_);
        if (putFails)
            throw std::runtime_error("disk full");
        puts_.push_back({std::move(files), std::move(text), std::move(textFolder), std::move(folder), std::move(from)});
        return "item";
    }
    bool installHook(fs::path settings) const override
    {
        const std::lock_guard lock(mutex_);
        // The path is recorded before the failure is thrown, the other way round from put(), so
        // hooks() also lists attempts that failed.
        hooks_.push_back(std::move(settings));
        if (hookFails)
            throw std::runtime_error("read-only settings");
        return true;
    }
    // Returns a copy made under the lock, so a test can go through it without holding the lock.
    [[nodiscard]] std::vector<Put> puts() const
    {
        const std::lock_guard lock(mutex_);
        return puts_;
    }
    [[nodiscard]] std::vector<fs::path> hooks() const
    {
        const std::lock_guard lock(mutex_);
        return hooks_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<Put> puts_;
    mutable std::vector<fs::path> hooks_;
};

// Reports no sessions and ignores changes, so no running session can influence the outcome of a
// test that uses it.
struct NoHost final : SessionHost {
    [[nodiscard]] std::vector<PlivSession> sessions() const override { return {}; }
    [[nodiscard]] std::map<QString, SessionState> states() const override { return {}; }
    void setState(const QString&, SessionState) override {}
    void update(const QString&, std::function<void(PlivSession&)>) override {}
    [[nodiscard]] bool isMenuOpen() const override { return false; }
    [[nodiscard]] bool isResumeAppFrontmost() const override { return false; }
    [[nodiscard]] bool canResume() const override { return false; }
    Task<bool> openResume(PlivSession, bool) override { co_return false; }
    Task<std::optional<Duration>> sinceLastInput() override { co_return std::nullopt; }
};

// Member order matters: the runner is built from the clock, and the file path from the root that
// the base class has already set up.
struct HandOver : StubTools {
    ManualClock clock;
    ProcessRunner runner{clock};
    NoHost host;
    RecordingDrop drop;
    bool withDrop = true;
    fs::path file = root / "Downloads/zrzut.png";

    HandOver()
    {
        // This trust record is what makes the project an offered folder; the tests derive their
        // refused folders from the same path.
        claudeTrusts({{project, true}});
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "png";
    }
    // Builds a new CodingSessions for this call, so nothing carries over from an earlier one. The
    // result is empty when the hand-over was accepted and otherwise holds the sentence for the
    // sender.
    std::optional<QString> give(std::optional<QString> text, std::optional<QString> folder,
                                std::optional<QString> agent)
    {
        // The shared pointer is made from an empty owner plus the address of drop: it is not null,
        // yet it never deletes the member. That works because sessions is a local and goes before
        // drop does. Without an inbox a true null is passed.
        CodingSessions sessions(
            {places(), runner, clock, host,
             withDrop ? std::shared_ptr<const AgentDrop>(std::shared_ptr<void>(), &drop) : nullptr});
        return test::run(sessions.handOver(std::move(text), std::move(folder), std::move(agent),
                                           [] { return QStringLiteral("Telefon Ani"); }, {file}));
    }
};

TEST(HandOver, FilesWhatCameForTheChosenProjectOrForAny)
{
    const struct {
        const char* what;
        std::optional<QString> folder;
        std::optional<QString> agent;
        bool offered; // the folder is the offered project
    } cases[] = {
        {"no folder", std::nullopt, std::nullopt, false},
        {"an empty folder", u""_qs, u"claude"_qs, false},
        {"an offered folder, for Codex", std::nullopt, u"codex"_qs, true},
    };
    for (const auto& row : cases) {
        HandOver h;
        // The project's path exists only once the fixture is built, so the table carries a flag
        // and the path is filled in here.
        const auto folder = row.offered ? std::optional(QString::fromStdString(h.project.string())) : row.folder;
        EXPECT_EQ(h.give(u"zrób to"_qs, folder, row.agent), std::nullopt) << row.what;
        const auto puts = h.drop.puts();
        ASSERT_EQ(puts.size(), 1u) << row.what;
        EXPECT_EQ(puts[0].files, std::vector{h.file}) << row.what;
        EXPECT_EQ(puts[0].text, u"zrób to") << row.what;
        EXPECT_EQ(puts[0].textFolder, h.root / "Downloads/Plivok") << row.what;
        // An empty folder text is filed just like no folder at all, while an offered folder is
        // passed on as it came.
        EXPECT_EQ(puts[0].folder, row.offered ? folder : std::nullopt) << row.what;
        EXPECT_EQ(puts[0].from, u"Telefon Ani") << row.what;
        // The hook goes into Claude's settings once per hand-over, even when the chosen tool is
        // Codex or none was named.
        EXPECT_EQ(h.drop.hooks(), std::vector{h.home / ".claude/settings.json"}) << row.what;
        EXPECT_TRUE(fs::exists(h.file)) << row.what;
    }
}

// The rows fall into three groups. A refused tool word or folder gives a reply and keeps the file;
// a failing or absent inbox gives a reply and the file is gone; a hook that could not be written
// changes nothing for the sender, so there is no reply and the file stays.
TEST(HandOver, RefusalsAndFailuresSayWhyAndLeaveNoFileBehind)
{
    const struct {
        const char* what;
        // Offered folders match by their exact path. With a project at /p, the suffix "/" asks for
        // "/p/" and "-inny" asks for "/p-inny"; both are refused although they begin with an
        // offered path.
        QString folderSuffix; // after the offered project's path; none is no folder at all
        bool withFolder;
        // Tool words are case-sensitive: "claude" is accepted in the test above, "Claude" is not.
        std::optional<QString> agent;
        bool putFails, hookFails, withDrop;
        std::optional<QString> reply;
        bool fileKept;
    } cases[] = {
        {"an unknown tool word", u""_qs, true, u"Claude"_qs, false, false, true, u"Zaktualizuj Plivok na komputerze"_qs,
         true},
        {"a folder not offered", u"/"_qs, true, std::nullopt, false, false, true,
         u"Otwórz ten folder raz w Claude Code"_qs, true},
        {"a folder not offered, for Codex", u"-inny"_qs, true, u"codex"_qs, false, false, true,
         u"Otwórz ten folder raz w Codexie"_qs, true},
        {"filing failed", u""_qs, false, std::nullopt, true, false, true, u"Komputer nie zapisał rzeczy dla Claude"_qs,
         false},
        {"no inbox", u""_qs, false, std::nullopt, false, false, false, u"Komputer nie zapisał rzeczy dla Claude"_qs,
         false},
        {"the hook could not be written", u""_qs, false, std::nullopt, false, true, true, std::nullopt, true},
    };
    for (const auto& row : cases) {
        HandOver h;
        h.drop.putFails = row.putFails;
        h.drop.hookFails = row.hookFails;
        h.withDrop = row.withDrop;
        const auto folder = row.withFolder
                                ? std::optional(QString::fromStdString(h.project.string()) + row.folderSuffix)
                                : std::nullopt;
        EXPECT_EQ(h.give(u"tekst"_qs, folder, row.agent), row.reply) << row.what;
        EXPECT_EQ(fs::exists(h.file), row.fileKept) << row.what;
    }
}

} // namespace
} // namespace plivok

namespace plivok {
namespace {

TEST(CodingSessionsQuit, AReadOfTheToolsFilesCutShortByTheQuitTouchesNothingThatWent)
{
    StubTools tools;
    const auto claude = tools.home / ".claude.json";
    // mkfifo fails when the name is already taken, so a regular record has to go first.
    fs::remove(claude);
    ASSERT_EQ(::mkfifo(claude.c_str(), 0600), 0);
    ManualClock clock;
    ProcessRunner runner{clock};
    NoHost host;
    // A pool of its own makes the thread count below speak of this one read and nothing else.
    QThreadPool files;
    auto sessions = std::make_unique<CodingSessions>(CodingSessions::Parts{
        .places = tools.places(), .runner = runner, .clock = clock, .host = host, .files = &files});
    auto asking = std::make_unique<Scope>();
    // The lambda takes the object as a parameter and captures nothing: the lambda itself is gone
    // after this statement, while parameters live on in the coroutine's frame.
    asking->spawn([](CodingSessions& sessions) -> Task<void> { (void)co_await sessions.projectFolders(); }(*sessions));

    // The tool's record has a reader once the read is under way, and then waits for its writer.
    int writer = -1;
    // Opening a pipe for writing without blocking fails as long as nobody has it open for reading,
    // so success proves that the read has begun.
    while ((writer = ::open(claude.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
        std::this_thread::yield();
    // The task refers to the sessions object, so its scope has to end before that object does.
    asking.reset();
    sessions.reset();
    EXPECT_EQ(files.activeThreadCount(), 1) << "the quit waits for no read of another program's file";
    // Closing the writer after these two bytes gives the blocked read its end of file; until then
    // the pool thread cannot finish.
    ASSERT_EQ(::write(writer, "{}", 2), 2);
    ::close(writer);
    // The read now ends with its asker and the sessions object both gone, which is the moment
    // under test. The wait also keeps the thread from outliving the temporary home.
    files.waitForDone();
}

} // namespace
} // namespace plivok
