#include "platform/desktop/BundleInstaller.h"
#include "platform/desktop/DesktopError.h"
#include "platform/desktop/RunningCopies.h"

#include "base/PrivateFile.h"
#include "platform/Process.h"
#include "tests/support/HeldToModes.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace plivok;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The installer ends every running copy of the application, wherever it lies; test programs run side by side,
// so each gives its bundles an identifier of its own and never sees another's stand-ins.
const QString identifier = QStringLiteral("pl.vesmarick.mac.test-%1").arg(::getpid());
const QStringList identifiers{identifier};

// A bundle whose programs stand in for the real ones: they wait until they are ended.
AppBundle makeBundle(const fs::path& root, const char* version)
{
    fs::create_directories(root);
    const fs::path stub = fs::path(::getenv("PLIVOK_BIN")) / "desktop_stub_copy";
    fs::copy_file(stub, root / "plivok", fs::copy_options::overwrite_existing);
    fs::copy_file(stub, root / "plivok-media", fs::copy_options::overwrite_existing);
    std::ofstream(root / "version") << "identifier=" << identifier.toStdString() << "\nversion=" << version
                                    << "\nbuild=" << version << "\n";
    std::ofstream(root / "plivok.svg") << "<svg/>";
    return AppBundle{root};
}

QString versionOf(const fs::path& root)
{
    const auto version = AppBundle(root).version();
    return version ? version->version : QString();
}

std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Site {
    fs::path root = test::freshFolder("site");
    fs::path applications = root / "Applications";
    fs::path data = root / "data";
    AppBundle source = makeBundle(root / "Downloads" / "Plivok.app", "2");
    SystemClock clock;
    ProcessRunner runner{clock};
    BundleInstaller installer{clock, Trash{data}, identifiers};

    RunningProcess start(const AppBundle& bundle, const QString& mode = {})
    {
        ProcessSpec spec;
        spec.program = bundle.program();
        if (!mode.isEmpty())
            spec.arguments = {mode};
        auto process = runner.start(spec, "/dev/null", "/dev/null");
        // Running means /proc shows the bundle's program, not the moment before exec.
        const RunningCopies copies{clock, bundle.program(), {}};
        EXPECT_TRUE(test::waitFor([&] { return !copies.list().empty(); }));
        return process;
    }
};

} // namespace

TEST(BundleInstaller, InstallsAFreshCopy)
{
    Site site;
    const auto installed = test::run(site.installer.copyAndSwap(site.source, site.applications));
    EXPECT_EQ(installed.root(), site.applications / "Plivok.app");
    EXPECT_TRUE(installed.complete());
    EXPECT_EQ(versionOf(installed.root()), "2");
    EXPECT_EQ(entries(site.applications), std::vector<std::string>{"Plivok.app"});
    EXPECT_TRUE(fs::exists(site.source.program())); // the source stays where it was
}

TEST(BundleInstaller, UpdatesARunningCopyAndTrashesTheOldOne)
{
    Site site;
    const auto old = makeBundle(site.applications / "Plivok.app", "1");
    auto running = site.start(old);

    const auto installed = test::run(site.installer.copyAndSwap(site.source, site.applications));
    EXPECT_FALSE(running.running());
    EXPECT_EQ(versionOf(installed.root()), "2");
    EXPECT_EQ(entries(site.applications), std::vector<std::string>{"Plivok.app"});

    // The old copy is in the Trash under its own name, with a record that puts it back where it was.
    const auto trashed = site.data / "Trash" / "files" / "Plivok.app";
    EXPECT_EQ(versionOf(trashed), "1");
    const auto record = PrivateFile::read(site.data / "Trash" / "info" / "Plivok.app.trashinfo").value();
    EXPECT_TRUE(record.startsWith("[Trash Info]\nPath=" + QByteArray::fromStdString(installed.root().string()) + "\n"))
        << record.constData();
    EXPECT_TRUE(record.contains("\nDeletionDate=20")) << record.constData();
}

TEST(BundleInstaller, ForcesACopyThatWillNotQuit)
{
    Site site;
    const auto old = makeBundle(site.applications / "Plivok.app", "1");
    auto stubborn = site.start(old, "stubborn");
    const auto installed = test::run(site.installer.copyAndSwap(site.source, site.applications));
    EXPECT_EQ(stubborn.exit()->signal, SIGKILL);
    EXPECT_EQ(versionOf(installed.root()), "2");
}

TEST(BundleInstaller, AFailedSwapRestoresTheOldCopy)
{
    Site site;
    makeBundle(site.applications / "Plivok.app", "1");
    // Something that is not a folder where the Trash should be: the old copy has nowhere to go.
    fs::create_directories(site.data);
    std::ofstream(site.data / "Trash") << "not a folder";
    try {
        test::run(site.installer.copyAndSwap(site.source, site.applications));
        FAIL() << "installed";
    } catch (const DesktopError& error) {
        EXPECT_EQ(error.reason(), DesktopError::Case::noAccess);
    }
    EXPECT_EQ(versionOf(site.applications / "Plivok.app"), "1");
    EXPECT_EQ(entries(site.applications), std::vector<std::string>{"Plivok.app"});
}

TEST(BundleInstaller, RefusesAnIncompleteSourceAndKeepsRunningFromItsPlace)
{
    Site site;
    fs::remove(site.source.helper());
    EXPECT_THROW(test::run(site.installer.copyAndSwap(site.source, site.applications)), DesktopError);
    EXPECT_FALSE(fs::exists(site.applications / "Plivok.app"));

    // Running from the destination itself copies nothing.
    const auto there = makeBundle(site.applications / "Plivok.app", "1");
    const auto same = test::run(site.installer.copyAndSwap(there, site.applications / "."));
    EXPECT_EQ(versionOf(same.root()), "1");
}

// A bundle from read-only media is read-only itself; its copy must still be the owner's to fill and to
// replace later. Modes are looked at, not writes tried, since root may write whatever the modes say.
TEST(BundleInstaller, TheCopyOfAReadOnlyBundleIsTheOwnersToWrite)
{
    Site site;
    fs::create_directories(site.source.root() / "share");
    std::ofstream(site.source.root() / "share" / "notes.txt") << "x";
    fs::create_symlink("share/notes.txt", site.source.root() / "notes");
    const auto mode = [](const fs::path& path) { return fs::symlink_status(path).permissions(); };
    for (const auto& file : {site.source.program(), site.source.helper()})
        fs::permissions(file, fs::perms(0555));
    for (const auto& file : {site.source.versionFile(), site.source.icon(), site.source.root() / "share/notes.txt"})
        fs::permissions(file, fs::perms(0444));
    for (const auto& folder : {site.source.root() / "share", site.source.root()})
        fs::permissions(folder, fs::perms(0555));

    const auto installed = test::run(site.installer.copyAndSwap(site.source, site.applications));
    for (const auto& folder : {site.source.root() / "share", site.source.root()})
        fs::permissions(folder, fs::perms(0755));
    EXPECT_EQ(mode(installed.root()), fs::perms(0755));
    EXPECT_EQ(mode(installed.root() / "share"), fs::perms(0755));
    EXPECT_EQ(mode(installed.program()), fs::perms(0755));
    EXPECT_EQ(mode(installed.helper()), fs::perms(0755));
    EXPECT_EQ(mode(installed.versionFile()), fs::perms(0644));
    EXPECT_EQ(mode(installed.root() / "share/notes.txt"), fs::perms(0644));
    EXPECT_EQ(fs::read_symlink(installed.root() / "notes"), "share/notes.txt");
    EXPECT_EQ(versionOf(installed.root()), "2");
}

// Only a folder that cannot be written is the owner's to change: a file of the source that cannot be read
// fails the copy as the copy's own failure, wherever in the bundle it lies, and leaves nothing behind.
// Root reads whatever the modes say, so as root the test runs again without that power.
TEST(BundleInstaller, OnlyAFolderThatCannotBeWrittenIsNoAccess)
{
    if (test::rerunHeldToModes())
        return;
    Site site;
    const auto closed = site.source.root() / "closed";
    std::ofstream(closed) << "x";
    fs::permissions(closed, fs::perms::none);
    const auto failure = [&] {
        try {
            test::run(site.installer.copyAndSwap(site.source, site.applications));
        } catch (const DesktopError& error) {
            return std::optional(error.reason());
        }
        return std::optional<DesktopError::Case>();
    };
    EXPECT_EQ(failure(), DesktopError::Case::copy);
    EXPECT_EQ(entries(site.applications), std::vector<std::string>{});

    fs::permissions(closed, fs::perms(0644));
    fs::permissions(site.applications, fs::perms(0555));
    EXPECT_EQ(failure(), DesktopError::Case::noAccess);
    fs::permissions(site.applications, fs::perms(0755));
}

// A whole bundle under the temporary name may be an old copy that a failed swap could not put back: it goes
// to the Trash as the installed copy, never away for good. A part-made copy is only deleted.
TEST(BundleInstaller, ClearsLeftoversWithoutLosingAWholeCopy)
{
    const auto folder = test::freshFolder("applications");
    const auto data = test::freshFolder("data");
    for (const char* name : {".Plivok-nowy-1234.app", ".Plivok-nowy-5678.txt", "Plivok.app", "Other.app"})
        fs::create_directories(folder / name);
    makeBundle(folder / ".Plivok-nowy-9abc.app", "1");
    const auto when = WallTime{std::chrono::seconds{1'700'000'000}};
    BundleInstaller::removeLeftovers(folder, Trash{data}, when);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{".Plivok-nowy-5678.txt", "Other.app", "Plivok.app"}));
    EXPECT_EQ(versionOf(data / "Trash/files/Plivok.app"), "1");
    const auto record = PrivateFile::read(data / "Trash/info/Plivok.app.trashinfo").value();
    const auto at = QUrl::toPercentEncoding(QString::fromStdString(fs::canonical(folder).string()), "/");
    EXPECT_TRUE(record.startsWith("[Trash Info]\nPath=" + at + "/Plivok.app\n")) << record.constData();

    // Where the Trash will not take it, it stays.
    makeBundle(folder / ".Plivok-nowy-def0.app", "1");
    const auto blocked = test::freshFolder("blocked");
    std::ofstream(blocked / "Trash") << "not a folder";
    BundleInstaller::removeLeftovers(folder, Trash{blocked}, when);
    EXPECT_EQ(versionOf(folder / ".Plivok-nowy-def0.app"), "1");
    BundleInstaller::removeLeftovers(folder / "missing", Trash{data}, when);
}

TEST(RunningCopies, WaitsForAProcessToEnd)
{
    Site site;
    auto running = site.start(site.source);
    ManualClock manual;
    // Not yet ended when the time is up.
    Scope scope{[](const std::exception_ptr&) {}};
    std::optional<bool> early;
    scope.spawn([](ManualClock& clock, pid_t pid, std::optional<bool>& out) -> Task<void> {
        out = co_await RunningCopies::waitForExit(clock, pid, 6s);
    }(manual, running.pid(), early));
    manual.advance(6s);
    ASSERT_TRUE(test::waitFor([&] { return early.has_value(); }));
    EXPECT_FALSE(*early);

    std::optional<bool> ended;
    scope.spawn([](ManualClock& clock, pid_t pid, std::optional<bool>& out) -> Task<void> {
        out = co_await RunningCopies::waitForExit(clock, pid, 6s);
    }(manual, running.pid(), ended));
    running.terminate();
    ASSERT_TRUE(test::waitFor([&] { return ended.has_value(); }));
    EXPECT_TRUE(*ended);
    // One that has gone already needs no wait at all.
    EXPECT_TRUE(test::run(RunningCopies::waitForExit(manual, running.pid(), 6s)));
}
