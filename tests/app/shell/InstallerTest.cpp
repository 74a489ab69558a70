/*
 * Checks the installer from its small decisions up to whole installs. The first tests are tables
 * for reading the handoff arguments, judging a path's place, finding the volume a bundle lies on,
 * choosing the folder and comparing build numbers. The later ones lay out a Site, a scratch tree
 * with a home and a shared folder, put small bundles in it, run the Installer and look at the
 * files it leaves. Those bundles are made from a stub program, so the test run has to set
 * PLIVOK_BIN to the folder that holds it.
 */
#include "app/shell/Installer.h"
#include "app/shell/BuildNumber.h"
#include "app/shell/InstallError.h"
#include "app/shell/InstallHandoff.h"
#include "app/shell/InstallLocation.h"
#include "app/shell/InstallTarget.h"

#include "base/Language.h"
#include "base/PrivateFile.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/RunningCopies.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using namespace plivok;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(InstallHandoff, ReadsTheInstallersArguments)
{
    struct Case {
        QStringList arguments;
        std::optional<InstallHandoff> expected;
    };
    // Without the exact flag "--powitanie" there is no handoff at all, while an unreadable value
    // only leaves its own field empty. A known flag is not taken for a value: in the second row
    // "--obraz" gets nothing and "--poprzednik" is still read as 7. Numbers must be whole, so
    // "12a" is refused, and fit 32 bits with a sign: 2147483648 is one too many, -2147483648 just
    // fits. That one is written as a difference because 2147483648 alone is no int literal.
    const Case cases[] = {
        {{"plivok", "--powitanie", "--poprzednik", "812", "--obraz", "/media/ola/Plivok"},
         InstallHandoff{812, QStringLiteral("/media/ola/Plivok")}},
        {{"plivok", "--powitanie", "--obraz", "--poprzednik", "7"}, InstallHandoff{7, std::nullopt}},
        {{"plivok", "--poprzednik", "+15", "--powitanie"}, InstallHandoff{15, std::nullopt}},
        {{"plivok", "--powitanie", "--poprzednik", "-3"}, InstallHandoff{-3, std::nullopt}},
        {{"plivok", "--powitanie", "--poprzednik", "2147483648"}, InstallHandoff{}},
        {{"plivok", "--powitanie", "--poprzednik", "-2147483648"}, InstallHandoff{-2147483647 - 1, std::nullopt}},
        {{"plivok", "--powitanie", "--poprzednik", "12a"}, InstallHandoff{}},
        {{"plivok", "--powitanie", "--poprzednik", ""}, InstallHandoff{}},
        // A later value replaces an earlier one, an unreadable one too; a flag at the end has no value.
        {{"plivok", "--powitanie", "--poprzednik", "5", "--poprzednik", "x"}, InstallHandoff{}},
        {{"plivok", "--powitanie", "--obraz", "/a", "--obraz", "/b", "--poprzednik"},
         InstallHandoff{std::nullopt, QStringLiteral("/b")}},
        {{"plivok", "--poprzednik", "812"}, std::nullopt},
        {{"plivok", "--POWITANIE"}, std::nullopt},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(InstallHandoff::parse(arguments), expected) << arguments.join(u' ').toStdString();
}

TEST(InstallHandoff, ArgumentsReadBackAsTheSameHandoff)
{
    EXPECT_EQ(InstallHandoff{}.arguments(), QStringList{"--powitanie"});
    // The space in the path checks that it travels as one argument, with no quoting added or
    // needed.
    const InstallHandoff full{4242, QStringLiteral("/media/ola/Plivok 2")};
    EXPECT_EQ(full.arguments(), (QStringList{"--powitanie", "--poprzednik", "4242", "--obraz", "/media/ola/Plivok 2"}));
    // arguments() leaves out the program's name, so it is put in front again before parsing.
    EXPECT_EQ(InstallHandoff::parse(QStringList{"plivok"} + full.arguments()), full);
}

TEST(InstallLocation, ClassifiesByPlace)
{
    const fs::path home = "/home/ola";
    // A bundle counts as installed at any depth below an applications folder, as under /opt/tools,
    // but the folder itself does not count. Names are compared whole: /home/olaf begins with the
    // text of /home/ola and is still a stranger's home. /media and /run/media mean a disk image,
    // /mnt does not.
    const std::pair<const char*, InstallLocation> cases[] = {
        {"/opt/Plivok.app", InstallLocation::applications},
        {"/opt/tools/Plivok.app", InstallLocation::applications},
        {"/home/ola/Applications/Plivok.app", InstallLocation::applications},
        {"/usr/lib/plivok/Plivok.app", InstallLocation::applications},
        {"/home/ola/.local/lib/plivok/Plivok.app", InstallLocation::applications},
        {"/home/ola/.local/share/Plivok.app", InstallLocation::elsewhere},
        {"/opt", InstallLocation::elsewhere},
        {"/home/ola/Applications", InstallLocation::elsewhere},
        {"/home/ola/Downloads/Plivok.app", InstallLocation::elsewhere},
        {"/home/olaf/Applications/Plivok.app", InstallLocation::elsewhere},
        {"/media/ola/Plivok/Plivok.app", InstallLocation::diskImage},
        {"/run/media/ola/Plivok/Plivok.app", InstallLocation::diskImage},
        {"/mnt/Plivok.app", InstallLocation::elsewhere},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(installLocation(path, home), expected) << path;
}

// The running program's path comes resolved from the kernel, while the home and the system's folders may
// be reached through links: a home moved to another disk and linked back, an /opt that is a link.
TEST(InstallLocation, JudgesPlacesReachedThroughLinksByWhereTheyLie)
{
    const auto t = test::freshFolder("links");
    // Both names are relative to the scratch folder. The target is made first, then the folder
    // that will hold the link; the link itself must not exist yet, or creating it throws.
    const auto link = [&](const char* at, const char* to) {
        fs::create_directories(t / to);
        fs::create_directories((t / at).parent_path());
        fs::create_directory_symlink(t / to, t / at);
    };
    link("home/ola", "disk/ola");                   // the whole home
    link("home/ewa/Applications", "big/Aplikacje"); // only its Applications
    link("home/ewa/.local/lib", "big/lib");
    link("sys/opt", "data/opt");        // /opt
    link("sys/media", "sys/run/media"); // /media, to where sticks really mount
    struct Case {
        const char* home;
        const char* path;
        InstallLocation expected;
    };
    // Both sides have to be resolved before they are compared: home/ola leads to disk/ola, so
    // disk/ola/Applications/Plivok.app lies in that home's Applications, while for home/ewa the
    // same bundle is elsewhere. None of these bundles is created, so the judgement has to work
    // when the end of the path does not exist.
    const Case cases[] = {
        {"home/ola", "disk/ola/Applications/Plivok.app", InstallLocation::applications},
        {"home/ola", "disk/ola/.local/lib/plivok/Plivok.app", InstallLocation::applications},
        {"home/ola", "home/ola/Applications/Plivok.app", InstallLocation::applications},
        {"home/ola", "disk/ola/Downloads/Plivok.app", InstallLocation::elsewhere},
        {"home/ola", "disk/ola/Applications", InstallLocation::elsewhere},
        {"home/ola/../ola/", "disk/ola/Applications/Plivok.app", InstallLocation::applications},
        {"home/ewa", "big/Aplikacje/Plivok.app", InstallLocation::applications},
        {"home/ewa", "big/lib/plivok/Plivok.app", InstallLocation::applications},
        {"home/ewa", "big/Plivok.app", InstallLocation::elsewhere},
        {"home/ewa", "disk/ola/Applications/Plivok.app", InstallLocation::elsewhere},
        {"home/ewa", "data/opt/Plivok.app", InstallLocation::applications},
        {"home/ewa", "sys/opt/tools/Plivok.app", InstallLocation::applications},
        {"home/ewa", "data/Plivok.app", InstallLocation::elsewhere},
        {"home/ewa", "sys/run/media/ewa/Plivok/Plivok.app", InstallLocation::diskImage},
        {"home/ewa", "sys/media/ewa/Plivok/Plivok.app", InstallLocation::diskImage},
    };
    // The third argument takes the place of the root for the system's folders, so sys/opt plays
    // /opt and sys/media plays /media.
    for (const auto& [home, path, expected] : cases)
        EXPECT_EQ(installLocation(t / path, t / home, t / "sys"), expected) << home << " " << path;

    // The volume is the mount the kernel names, reached through the link or not.
    const std::vector<fs::path> mounts{t / "sys/run/media/ewa/Plivok"};
    // The folder has to exist before canonical(), which throws on a missing path. The expected
    // value is resolved because the scratch folder itself may be reached through a link.
    fs::create_directories(mounts[0]);
    const auto volume = fs::canonical(mounts[0]);
    EXPECT_EQ(volumeRoot(t / "sys/media/ewa/Plivok/Plivok.app", mounts, t / "sys"), volume);
    EXPECT_EQ(volumeRoot(t / "sys/run/media/ewa/Plivok/Plivok.app", mounts, t / "sys"), volume);
    // The mount point itself is not a bundle on the volume, so it yields nothing.
    EXPECT_EQ(volumeRoot(t / "sys/media/ewa/Plivok", mounts, t / "sys"), std::nullopt);
}

TEST(InstallLocation, FindsTheVolumeThatHoldsABundle)
{
    // The deepest mount that holds the bundle wins, so inner is chosen over the volume around it.
    // "/", "/home" and "/mnt/share" hold some of the paths too, but they are not where removable
    // volumes appear and give no answer. /media/ola/Plivokx only shares the beginning of a name
    // with a mount.
    const std::vector<fs::path> mounts{"/", "/home", "/media/ola/Plivok", "/media/ola/Plivok/inner", "/mnt/share"};
    const std::pair<const char*, std::optional<fs::path>> cases[] = {
        {"/media/ola/Plivok/Plivok.app", fs::path("/media/ola/Plivok")},
        {"/media/ola/Plivok/inner/Plivok.app", fs::path("/media/ola/Plivok/inner")},
        {"/media/ola/Plivok", std::nullopt},
        {"/media/ola/Plivokx/Plivok.app", std::nullopt},
        {"/mnt/share/Plivok.app", std::nullopt},
        {"/home/ola/Plivok.app", std::nullopt},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(volumeRoot(path, mounts), expected) << path;
}

TEST(InstallTarget, PrefersTheFolderThatHoldsACopy)
{
    using C = InstallTarget::Candidate;
    struct Case {
        C shared, own;
        std::optional<std::size_t> expected;
    };
    // The first value of a pair says that the folder holds a copy, the second that it can be
    // written. A folder with a copy decides alone: in the second row the shared one cannot be
    // written, and the answer is nothing although the other could take it. Without any copy the
    // first writable folder wins.
    const Case cases[] = {
        {{true, true}, {false, false}, 0},
        {{true, false}, {true, true}, std::nullopt},
        {{false, true}, {true, true}, 1},
        {{false, true}, {true, false}, std::nullopt},
        {{false, true}, {false, false}, 0},
        {{false, false}, {false, true}, 1},
        {{false, false}, {false, false}, std::nullopt},
    };
    for (const auto& [shared, own, expected] : cases) {
        // The answer is an index into this array, so the order counts: 0 is the shared folder and
        // 1 the owner's own.
        const C both[] = {shared, own};
        EXPECT_EQ(InstallTarget::choose(both), expected)
            << shared.hasCopy << shared.writable << own.hasCopy << own.writable;
    }
}

TEST(BuildNumber, ComparesRunsOfDigitsByValue)
{
    struct Case {
        const char* build;
        const char* than;
        bool older;
    };
    // Digits are read as numbers: 1.9 is older than 1.10 because 9 is less than 10, and 007 equals
    // 7, so neither is older. In 10b against 9c the number settles it before the letters are
    // reached. An empty build is older than "1", and equal builds are not older.
    const Case cases[] = {
        {"99", "100", true}, {"100", "99", false}, {"100", "100", false}, {"1.9", "1.10", true}, {"007", "7", false},
        {"", "1", true},     {"1", "", false},     {"2a", "2b", true},    {"10b", "9c", false},
    };
    for (const auto& [build, than, older] : cases)
        EXPECT_EQ(BuildNumber::isOlder(QString::fromLatin1(build), QString::fromLatin1(than)), older)
            << build << " vs " << than;
}

namespace {

// The installer ends every running copy it recognises; this program's bundles carry an identifier of
// their own, so it never ends anything it did not start.
const QString identifier = QStringLiteral("pl.vesmarick.mac.shell-test-%1").arg(::getpid());

// Makes the least that these tests need of a bundle: two programs, a version file and an icon. The
// same stub serves as both programs. Existing files are overwritten, so a bundle can be made again
// in the same place.
AppBundle makeBundle(const fs::path& root, const char* version, const char* build)
{
    fs::create_directories(root);
    const fs::path stub = fs::path(::getenv("PLIVOK_BIN")) / "desktop_stub_copy";
    fs::copy_file(stub, root / "plivok", fs::copy_options::overwrite_existing);
    fs::copy_file(stub, root / "plivok-media", fs::copy_options::overwrite_existing);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream(root / "version") << "identifier=" << identifier.toStdString() << "\nversion=" << version
                                    << "\nbuild=" << build << "\n";
    std::ofstream(root / "plivok.svg") << "<svg/>";
    return AppBundle{root};
}

// Gives an empty string when no version can be read, so a missing bundle shows up as a failed
// comparison and not as a crash.
QString versionOf(const fs::path& root)
{
    const auto version = AppBundle(root).version();
    return version ? version->version : QString();
}

// The members build on the ones above them, own on home and home on root, and the runner on the
// clock, so their order has to stay.
struct Site {
    fs::path root = test::freshFolder("install");
    fs::path home = root / "home";
    fs::path shared = root / "opt";
    fs::path own = home / "Applications";
    fs::path data = home / ".local/share";
    fs::path config = home / ".config";
    SystemClock clock;
    ProcessRunner runner{clock};

    // Only the home is created. The shared folder and the owner's Applications are missing until a
    // test or makeBundle makes them, which lets a test check that an install did not create one.
    Site() { fs::create_directories(home); }

    // Every folder handed over lies below root, so neither the real home nor /opt is among them.
    // The shared folder stands before the owner's own, as in the choice tested above. Only the
    // identifier of this test run is given as a copy to look for.
    Installer installer(const fs::path& running, QStringList arguments = {"plivok"})
    {
        return Installer{{.clock = clock,
                          .runner = runner,
                          .home = home,
                          .dataHome = data,
                          .configHome = config,
                          .instanceFolder = root / "run",
                          .running = AppBundle{running},
                          .arguments = std::move(arguments),
                          .folders = {shared, own},
                          .copies = {identifier},
                          .disks = nullptr,
                          .mounts = {}}};
    }
};

} // namespace

TEST(Installer, DecidesWhenToInstallAndWhatItReplaces)
{
    struct Case {
        const char* where;
        QStringList arguments;
        const char* installedBuild; // nullptr: nothing installed
        bool needsInstall;
        bool downgrade;
        const char* replaces;
    };
    // The running bundle is 3.0, build 100, so 99 is an update and 101 a downgrade, which still
    // needs an install. An equal or empty build is replaced without counting as a downgrade. A
    // start with "--powitanie" comes from an install already made and asks for no other, even from
    // Downloads.
    const Case cases[] = {
        {"Downloads", {"plivok"}, nullptr, true, false, ""},
        {"Downloads", {"plivok"}, "99", true, false, "2.9"},
        {"Downloads", {"plivok"}, "101", true, true, "2.9"},
        {"Downloads", {"plivok"}, "100", true, false, "2.9"},
        {"Downloads", {"plivok"}, "", true, false, "2.9"},
        {"Downloads", {"plivok", "--powitanie"}, nullptr, false, false, ""},
        // Running from the installed place, the copy found there is this one.
        {"home/Applications", {"plivok"}, nullptr, false, false, "3.0"},
        // So it is in any folder it would install into, and reached through a link to it.
        {"opt", {"plivok"}, nullptr, false, false, "3.0"},
        {"linked", {"plivok"}, nullptr, false, false, "3.0"},
    };
    for (const auto& [where, arguments, installedBuild, needsInstall, downgrade, replaces] : cases) {
        Site site;
        const auto running = site.root / where / "Plivok.app";
        // Compared as text; two plain char pointers would be compared by address.
        if (where == std::string_view("linked")) {
            // The bundle is made in the shared folder first, so the link has something to lead to.
            // The running path then names that same bundle by another way, and the installer has
            // to notice.
            makeBundle(site.shared / "Plivok.app", "3.0", "100");
            fs::create_directory_symlink(site.shared, site.root / where);
        } else {
            makeBundle(running, "3.0", "100");
        }
        if (installedBuild)
            makeBundle(site.shared / "Plivok.app", "2.9", installedBuild);
        const auto installer = site.installer(running, arguments);
        EXPECT_EQ(installer.needsInstall(), needsInstall) << where << " " << arguments.join(u' ').toStdString();
        EXPECT_EQ(installer.isDowngrade(), downgrade) << installedBuild;
        const auto version = installer.installedVersion();
        EXPECT_EQ(version ? version->version : QString(), QString::fromLatin1(replaces)) << where;
    }
}

TEST(Installer, AProgramOutsideABundleRunsAsItIs)
{
    Site site;
    // Written out in full because Site::installer() always passes a bundle, and this case is about
    // having none.
    auto installer = Installer{{.clock = site.clock,
                                .runner = site.runner,
                                .home = site.home,
                                .dataHome = site.data,
                                .configHome = site.config,
                                .instanceFolder = site.root / "run",
                                .running = std::nullopt,
                                .arguments = {"plivok"},
                                .folders = {site.shared, site.own},
                                .copies = {identifier},
                                .disks = nullptr,
                                .mounts = {}}};
    EXPECT_FALSE(installer.needsInstall());
}

TEST(Installer, InstallsWithALauncherEntry)
{
    Site site;
    const auto running = site.root / "Downloads" / "Plivok.app";
    makeBundle(running, "3.0", "100");
    // A leftover of an interrupted run goes; a look-alike that is no bundle stays.
    fs::create_directories(site.shared / ".Plivok-nowy-1234.app");
    fs::create_directories(site.shared / ".Plivok-nowy-1234.bak");

    auto installer = site.installer(running);
    const auto installed = test::run(installer.install());
    // Neither folder holds a copy and the shared one can be written, so it is chosen.
    EXPECT_EQ(installed.root(), site.shared / "Plivok.app");
    EXPECT_EQ(versionOf(installed.root()), "3.0");
    EXPECT_FALSE(fs::exists(site.shared / ".Plivok-nowy-1234.app"));
    EXPECT_TRUE(fs::exists(site.shared / ".Plivok-nowy-1234.bak"));

    // The launcher entry has to name the program in its new place, not the one in Downloads that
    // did the installing.
    const auto entry = PrivateFile::read(DesktopIntegration(site.data, site.config).entryFile());
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->contains(QByteArray::fromStdString(installed.program().string()))) << entry->constData();
}

TEST(Installer, UpdatesInPlaceAndTheOldCopyQuitsAndGoesToTheTrash)
{
    Site site;
    const auto old = makeBundle(site.own / "Plivok.app", "2.9", "99");
    ProcessSpec spec;
    spec.program = old.program();
    // A real process from the old bundle, so the installer has something to end.
    auto oldCopy = site.runner.start(spec, "/dev/null", "/dev/null");
    const RunningCopies copies{site.clock, old.program(), {}};
    // Waits until the process can be found by its program. An install begun earlier might miss it,
    // and the checks below would say nothing about ending a running copy.
    ASSERT_TRUE(test::waitFor([&] { return !copies.list().empty(); }));

    const auto running = site.root / "Downloads" / "Plivok.app";
    makeBundle(running, "3.0", "100");
    // Makes the shared folder a real rival: it can be written but holds no copy, so the owner's
    // own has to win, as in the third row of the InstallTarget table.
    fs::create_directories(site.shared);
    auto installer = site.installer(running);
    // The shared folder is writable, but the copy to replace lies in the owner's own.
    const auto installed = test::run(installer.install());
    EXPECT_EQ(installed.root(), site.own / "Plivok.app");
    EXPECT_EQ(versionOf(installed.root()), "3.0");
    EXPECT_FALSE(fs::exists(site.shared / "Plivok.app"));
    // Checked without a wait, so the old copy has to be gone by the time install() finishes.
    EXPECT_FALSE(oldCopy.running());
    // The old bundle is moved whole: its version can still be read in the Trash below the data
    // home.
    EXPECT_EQ(versionOf(site.data / "Trash" / "files" / "Plivok.app"), "2.9");
}

TEST(Installer, FailuresLeaveTheInstalledCopyAndSayWhy)
{
    {
        // The old copy cannot go to the Trash: it stays where it was.
        Site site;
        makeBundle(site.shared / "Plivok.app", "2.9", "99");
        fs::create_directories(site.data);
        // A plain file where the Trash folder belongs makes every attempt to create something
        // below it fail, for root as well, so this case needs no change of permissions.
        std::ofstream(site.data / "Trash") << "not a folder";
        const auto running = site.root / "Downloads" / "Plivok.app";
        makeBundle(running, "3.0", "100");
        auto installer = site.installer(running);
        try {
            test::run(installer.install());
            // FAIL returns from the test at once, so an install that wrongly succeeds is not
            // checked any further.
            FAIL() << "installed";
        } catch (const InstallError& error) {
            EXPECT_EQ(error.reason(), InstallError::Case::noAccess);
        }
        EXPECT_EQ(versionOf(site.shared / "Plivok.app"), "2.9");
    }
    // Permission bits do not stop root, for whom the folder below would stay writable, so the case
    // is left out there.
    if (::geteuid() != 0) {
        // A copy in a folder that cannot be written is never installed beside in the other one.
        Site site;
        // The bundle goes in before the folder is made read-only, since nothing could be added
        // afterwards. The mode is put back after the attempt, so that the scratch tree can be
        // removed again.
        makeBundle(site.shared / "Plivok.app", "2.9", "99");
        ::chmod(site.shared.c_str(), 0555);
        const auto running = site.root / "Downloads" / "Plivok.app";
        makeBundle(running, "3.0", "100");
        auto installer = site.installer(running);
        try {
            test::run(installer.install());
            FAIL() << "installed";
        } catch (const InstallError& error) {
            EXPECT_EQ(error.reason(), InstallError::Case::noAccess);
        }
        ::chmod(site.shared.c_str(), 0755);
        // The owner's folder was never created by the test, so its absence shows that the
        // installer did not turn to it.
        EXPECT_FALSE(fs::exists(site.own));
    }
}

TEST(InstallError, TellsTheOwnerWhatToDo)
{
    // The detail appears in brackets inside the sentence, and an unknown error uses the same
    // sentence with its own words there. With no language bound here, the text is expected in
    // Polish.
    EXPECT_EQ(InstallError(InstallError::Case::failed, QStringLiteral("zamiana")).message(),
              QStringLiteral("Instalacja się nie udała (zamiana). Spróbuj jeszcze raz."));
    EXPECT_EQ(InstallError::unknownMessage(),
              QStringLiteral("Instalacja się nie udała (nieznany błąd). Spróbuj jeszcze raz."));
    EXPECT_FALSE(InstallError(InstallError::Case::busy).message().isEmpty());

    // The owner is sent to what this desktop has, in either language.
    for (const auto language : Language::allCases()) {
        // A named object, so that the language stays bound while the message is made; a temporary
        // would be gone at the end of its own statement.
        const Language::Binding bound{language};
        const auto message = InstallError(InstallError::Case::noAccess).message();
        EXPECT_TRUE(message.contains(u"/opt") && !message.contains(u"Finder")) << message.toStdString();
    }
}
