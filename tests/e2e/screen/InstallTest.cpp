// Installing from a download: the copy in Downloads shows its card, copies itself into /opt (the test's
// own, empty one), makes older copies quit, hands over to the installed copy and leaves.
#include "tests/e2e/screen/Program.h"

#include <QDir>
#include <QElapsedTimer>

#include <fcntl.h>

using namespace plivok::e2e;
namespace test = plivok::test;

namespace {

const fs::path installed = "/opt/Plivok.app";

/// Waits for the installer's card to have the keyboard, then presses `key` on it. Under a heavy load the
/// window manager may still be busy with the window that had the keyboard before, and a request that
/// comes before it has taken the card in does nothing, so the card is asked for again until it has it.
void pressOnCard(const QProcess& installer, const char* key)
{
    const auto focused = [&] { return focusedProcess() == installer.processId(); };
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    ASSERT_TRUE(test::waitFor(
        [&] {
            if (focused())
                return true;
            if (sinceAsked.hasExpired(2000)) {
                tool(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(installer.processId()), QStringLiteral("windowactivate")});
                sinceAsked.start();
            }
            return false;
        },
        30s));
    press(key);
}

std::vector<std::string> leftovers()
{
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(installed.parent_path()))
        if (entry.path().filename().string().starts_with(".Plivok-nowy-"))
            out.push_back(entry.path().filename().string());
    return out;
}

/// The installed copy writes its log where the installer wrote its own, so on failure both are shown.
void expectOneCopyFrom(const Owner& owner, const fs::path& program, QProcess& installer)
{
    ASSERT_TRUE(test::waitFor(
        [&] {
            const auto copies = owner.running();
            return copies.size() == 1 && copies.front().second == program && Tray::icons() == 1;
        },
        30s))
        << owner.copies() << " copies, " << Tray::icons() << " icons; the installer and its copy said:\n"
        << installer.readAllStandardError().constData();
}

/// Each case starts from an empty /opt.
class Install : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& entry : fs::directory_iterator(installed.parent_path()))
            fs::remove_all(entry.path());
    }
};

} // namespace

TEST_F(Install, ADownloadedCopyInstallsItselfAndHandsOver)
{
    Tray tray;
    Owner owner;
    const auto download = makeBundle(owner.home / "Downloads" / "Plivok.app", "3.0", "2");
    auto installer = owner.start({}, download / "plivok");
    pressOnCard(*installer, "Return");

    ASSERT_TRUE(installer->waitForFinished(30'000)) << installer->readAllStandardError().constData();
    EXPECT_EQ(installer->exitCode(), 0);
    ASSERT_NO_FATAL_FAILURE(expectOneCopyFrom(owner, installed / "plivok", *installer));
    EXPECT_EQ(versionOf(installed), "3.0");
    EXPECT_TRUE(leftovers().empty());
    std::ifstream entry(owner.data / "applications" / "pl.vesmarick.Plivok.desktop");
    const std::string text{std::istreambuf_iterator<char>(entry), {}};
    EXPECT_NE(text.find((installed / "plivok").string()), std::string::npos) << text;
    // The installed copy carries on with the first run, and still nothing listens.
    EXPECT_TRUE(test::waitFor([&] { return focusedProcess() == owner.running().front().first; }, 30s));
    EXPECT_EQ(listening(), 0);
    owner.endAll();
}

TEST_F(Install, AnUpdateEndsTheRunningCopyAndPutsTheOldOneInTheTrash)
{
    Tray tray;
    Owner owner;
    makeBundle(installed, "2.9", "1");
    auto old = owner.start({}, installed / "plivok");
    ASSERT_TRUE(test::waitFor([] { return Tray::icons() == 1; }, 30s));
    // Its first run has the keyboard before the download starts, so no window of its own comes up later
    // to take the keyboard from the installer's card.
    ASSERT_TRUE(test::waitFor([&] { return focusedProcess() == old->processId(); }, 30s));

    const auto download = makeBundle(owner.home / "Downloads" / "Plivok.app", "3.0", "2");
    auto installer = owner.start({}, download / "plivok");
    pressOnCard(*installer, "Return");

    ASSERT_TRUE(old->waitForFinished(30'000));
    ASSERT_TRUE(installer->waitForFinished(30'000)) << installer->readAllStandardError().constData();
    EXPECT_EQ(installer->exitCode(), 0);
    ASSERT_NO_FATAL_FAILURE(expectOneCopyFrom(owner, installed / "plivok", *installer));
    EXPECT_EQ(versionOf(installed), "3.0");
    // In the Trash of the home, or in that of /opt's own file system when it has another.
    const auto topTrash = installed.parent_path() / (".Trash-" + std::to_string(::getuid()));
    EXPECT_EQ(versionOf(owner.data / "Trash" / "files" / "Plivok.app") + versionOf(topTrash / "files" / "Plivok.app"),
              "2.9");
    EXPECT_TRUE(leftovers().empty());
    owner.endAll();
}

// The installer hands its own error output on to the copy it starts and leaves as soon as that copy
// answers, which may be before the copy has written its first line. Whoever read the installer's output
// may have stopped reading by then.
TEST_F(Install, TheInstalledCopyOutlivesTheOutputItWasHanded)
{
    Tray tray;
    Owner owner;
    const auto program = makeBundle(installed, "3.0", "2") / "plivok";
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    Owner::Running copy{new QProcess};
    copy->setProcessEnvironment(owner.environment());
    copy->setChildProcessModifier([out = ends[1]] { ::dup2(out, STDERR_FILENO); });
    copy->start(QString::fromStdString(program.string()), {QStringLiteral("--powitanie")});
    ASSERT_TRUE(copy->waitForStarted());
    ::close(ends[1]);

    // Its start is told to the log, where nobody reads, before its icon shows.
    EXPECT_TRUE(test::waitFor([&] { return owner.copies() == 1 && Tray::icons() == 1; }, 30s))
        << owner.copies() << " copies, " << Tray::icons() << " icons";
    EXPECT_EQ(copy->state(), QProcess::Running);
    owner.endAll();
}

TEST_F(Install, AFailedSwapPutsTheOldCopyBack)
{
    Tray tray;
    Owner owner;
    makeBundle(installed, "2.9", "1");
    // There is no Trash to put the old copy in: a file stands where its folder would be.
    fs::create_directories(owner.data);
    std::ofstream(owner.data / "Trash") << "not a folder";

    const auto download = makeBundle(owner.home / "Downloads" / "Plivok.app", "3.0", "2");
    auto installer = owner.start({}, download / "plivok");
    pressOnCard(*installer, "Return");

    // It says why, then puts the old copy back and clears its own away.
    QByteArray said;
    ASSERT_TRUE(test::waitFor(
        [&] {
            installer->waitForReadyRead(50);
            said += installer->readAllStandardError();
            return said.contains("kosza") && leftovers().empty();
        },
        30s))
        << said.constData();
    EXPECT_EQ(versionOf(installed), "2.9");
    EXPECT_TRUE(fs::exists(installed / "plivok"));
    // Nothing was started in its place, and the card stays to say why.
    EXPECT_EQ(owner.copies(), 1);
    EXPECT_EQ(Tray::icons(), 0);
    EXPECT_EQ(installer->state(), QProcess::Running);

    pressOnCard(*installer, "Escape");
    ASSERT_TRUE(installer->waitForFinished(10'000));
    EXPECT_EQ(installer->exitCode(), 0);
}
