/*
 * Checks the flight of the card's layers as plain geometry, the places computed for the window and
 * its fallback target, and the installer's card under clicks and keys. The card tests share a
 * fixture whose installer has nothing to copy, so an attempt goes from ready through working to
 * failed. Outcomes are read from the scene's model, and leaving is counted by a callback instead
 * of ending the process. Keys sent by QTest go straight to the window, while those sent by xdotool
 * pass through the display and first need the window to hold the keyboard.
 */
#include "app/shell/InstallerScene.h"
#include "app/shell/InstallError.h"
#include "app/shell/Installer.h"
#include "app/shell/ShellQml.h"
#include "app/shell/WelcomeFlight.h"

#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace plivok;
namespace fs = std::filesystem;

// The start point is the middle of a 510 × 856 window, the size that also fits the window origin
// expected in the next test.
TEST(WelcomeFlight, LayersLeaveTogetherInTurnAndArriveTogether)
{
    const QPointF from{255, 428};
    const QPointF to{1020, 18};
    struct Case {
        int layer;
        double progress;
        FlightPose expected;
    };
    // Progress runs to 1.24, not 1, because the third layer starts at 2 × 0.12 = 0.24 and needs a
    // full 1 of its own; layers above it finish earlier and hold their last pose. At 0.3 the top
    // layer has gone 0.3 of (765, −410), which puts it at (484.5, 305) with scale 1 − 0.282 =
    // 0.718. Layer 7 shows that layers deeper than the third share its opacity.
    const Case cases[] = {
        {0, 0, {from, 1, 0, 1.0}},
        {1, 0, {from, 1, 0, 0.34}},
        {2, 0, {from, 1, 0, 0.15}},
        {7, 0, {from, 1, 0, 0.15}},
        // A layer starts 0.12 after the one above it and tilts fully by 30 % of its way.
        {1, 0.12, {from, 1, 0, 0.34}},
        {0, 0.3, {from + 0.3 * (to - from), 1 - 0.94 * 0.3, 14, 1.0}},
        {0, 1.24, {to, 0.06, 14, 1.0}},
        {2, 1.24, {to, 0.06, 14, 0.15}},
    };
    for (const auto& [layer, progress, expected] : cases) {
        const auto pose = WelcomeFlight::pose(layer, from, to, progress);
        EXPECT_NEAR(pose.center.x(), expected.center.x(), 1e-9) << layer << " " << progress;
        EXPECT_NEAR(pose.center.y(), expected.center.y(), 1e-9) << layer << " " << progress;
        EXPECT_NEAR(pose.scale, expected.scale, 1e-9) << layer << " " << progress;
        EXPECT_NEAR(pose.rotation, expected.rotation, 1e-9) << layer << " " << progress;
        // Opacity is compared exactly, since it depends on the layer alone and is not worked out
        // from the progress.
        EXPECT_EQ(pose.opacity, expected.opacity) << layer << " " << progress;
    }
    // The arguments are the scales at which the poses above begin and end, so a layer is full at
    // its start and gone on arrival.
    EXPECT_EQ(WelcomeFlight::fade(1), 1);
    EXPECT_EQ(WelcomeFlight::fade(0.06), 0);
    // Here 0.75 × 1.24 is 0.93. Past the end the progress stays at 1.24, so a late frame keeps the
    // layers on the target.
    EXPECT_NEAR(WelcomeFlight::progressAt(0.4), 0.75 * 1.24, 1e-9);
    EXPECT_EQ(WelcomeFlight::progressAt(2), 1.24);
}

TEST(InstallerScene, PlacesItsWindowAndItsFallbackTarget)
{
    // The window is centred: (1512 − 510) / 2 = 501 and (945 − 856) / 2 = 44.5, with the half kept
    // rather than rounded. The fallback target starts 260 from the right edge, 1920 − 1660, and 6
    // from the top.
    EXPECT_EQ(InstallerScene::windowOrigin({0, 0, 1512, 945}), QPointF(501, 44.5));
    EXPECT_EQ(InstallerScene::fallbackTarget({0, 0, 1920, 1080}), QRectF(1660, 6, 30, 24));
}

namespace {

// The scene is declared last and so destroyed first, while the installer, engine and clock it
// refers to still exist. The installer's folders all lie under a fresh root, which keeps a test
// off the user's own files.
struct Window {
    SystemClock clock;
    ProcessRunner runner{clock};
    fs::path root = test::freshFolder("scene");
    QQmlEngine engine;
    int quits = 0;
    // No bundle to install from: every installation fails at the copy.
    Installer installer{{.clock = clock,
                         .runner = runner,
                         .home = root,
                         .dataHome = root / "data",
                         .configHome = root / "config",
                         .instanceFolder = root / "run",
                         .running = std::nullopt,
                         .arguments = {"plivok"},
                         .folders = {root / "opt", root / "Applications"},
                         .copies = {},
                         .disks = nullptr,
                         .mounts = {}}};
    std::unique_ptr<InstallerScene> scene;

    Window()
    {
        ShellQml::install(engine, {.clock = &clock});
        // The scene is made here and not in a member initialiser because the engine must have the
        // shell's QML installed first.
        scene = std::make_unique<InstallerScene>(
            InstallerScene::Services{installer, clock, engine, true, [this] { ++quits; }});
        scene->show();
    }

    /// Waits until the display has given the card's window the keyboard.
    [[nodiscard]] bool hasKeys() const
    {
        auto* shown = scene->window();
        // Qt, the X server and the window manager learn of a focus change at different moments.
        // Keys from xdotool go wherever the display's focus is, so all three must name this window
        // before any are sent.
        return test::waitFor([&] {
            return QGuiApplication::focusWindow() == shown
                   && test::tool("xdotool", {"getwindowfocus"}).trimmed().toULongLong() == shown->winId()
                   && test::activeWindow() == shown->winId();
        });
    }

    // Looks the item up by its objectName; the result is null if the stage has none of that name.
    QQuickItem* find(const char* name) const
    {
        return scene->stage()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST(InstallerScene, AFailedInstallationStaysOnTheCardAndCanBeRetried)
{
    Window window;
    ASSERT_NE(window.find("card"), nullptr);
    EXPECT_EQ(window.scene->model().mode(), InstallerModel::Mode::ready);

    QTest::mouseClick(window.scene->window(), Qt::LeftButton, {},
                      window.find("install")->mapToScene(window.find("install")->boundingRect().center()).toPoint());
    // The copy runs after the click has returned, so the outcome is waited for.
    ASSERT_TRUE(test::waitFor([&] { return window.scene->model().mode() == InstallerModel::Mode::failed; }));
    EXPECT_EQ(window.scene->model().message(), InstallError(InstallError::Case::failed, "kopiowanie").message());
    EXPECT_EQ(window.find("status")->property("text").toString(), window.scene->model().message());
    EXPECT_TRUE(window.scene->model().visible());
    EXPECT_EQ(window.quits, 0);

    // After a failure the close button quits at once.
    QTest::mouseClick(window.scene->window(), Qt::LeftButton, {},
                      window.find("close")->mapToScene(window.find("close")->boundingRect().center()).toPoint());
    EXPECT_EQ(window.quits, 1);
}

TEST(InstallerScene, ReturnInstallsAndEscapeLeaves)
{
    Window window;
    QTest::keyClick(window.scene->window(), Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return window.scene->model().mode() == InstallerModel::Mode::failed; }));
    // A failure alone must not leave; only the Escape below does.
    EXPECT_EQ(window.quits, 0);
    QTest::keyClick(window.scene->window(), Qt::Key_Escape);
    EXPECT_EQ(window.quits, 1);
}

TEST(InstallerScene, NothingQuitsWhileWorking)
{
    Window window;
    // The mode is set by hand, with no installation behind it, so it cannot end by itself while
    // the three attempts are made.
    window.scene->model().setWorking();
    window.scene->close();
    QTest::keyClick(window.scene->window(), Qt::Key_Escape);
    window.scene->install(); // a second press starts nothing either
    EXPECT_EQ(window.quits, 0);
    EXPECT_EQ(window.scene->model().mode(), InstallerModel::Mode::working);

    // The same key now leaves, which shows that it was the working mode that held it back before.
    // The count of exactly 1 also rules out an earlier attempt being carried out late.
    window.scene->model().setReady();
    QTest::keyClick(window.scene->window(), Qt::Key_Escape);
    EXPECT_EQ(window.quits, 1);
}

TEST(InstallerScene, TheKeyboardInstallsRetriesAndLeaves)
{
    Window window;
    auto* shown = window.scene->window();
    ASSERT_TRUE(window.hasKeys());
    int attempts = 0;
    // Attempts are counted on entering the working mode, because a retry ends in the same failed
    // mode it began from.
    QObject::connect(&window.scene->model(), &InstallerModel::modeChanged, [&] {
        if (window.scene->model().mode() == InstallerModel::Mode::working)
            ++attempts;
    });
    const auto focused = [&] {
        const auto* item = shown->activeFocusItem();
        return item ? item->objectName() : QString{};
    };

    // Return is the install button's, and the card keeps the keys through the failure for a retry.
    test::tool("xdotool", {"key", "Return"});
    ASSERT_TRUE(test::waitFor([&] { return window.scene->model().mode() == InstallerModel::Mode::failed; }));
    test::tool("xdotool", {"key", "Return"});
    // Waiting for the second attempt first matters: the mode is still failed from the first one,
    // so the wait below could otherwise pass before the retry had begun.
    ASSERT_TRUE(test::waitFor([&] { return attempts == 2; }));
    ASSERT_TRUE(test::waitFor([&] { return window.scene->model().mode() == InstallerModel::Mode::failed; }));

    test::tool("xdotool", {"key", "Tab"});
    ASSERT_TRUE(test::waitFor([&] { return focused() == u"install"; })) << focused().toStdString();
    test::tool("xdotool", {"key", "Tab"});
    ASSERT_TRUE(test::waitFor([&] { return focused() == u"close"; })) << focused().toStdString();
    EXPECT_EQ(window.quits, 0);
    // Space presses whichever button has the focus, which the wait above has made the close
    // button.
    test::tool("xdotool", {"key", "space"});
    EXPECT_TRUE(test::waitFor([&] { return window.quits == 1; }));
}

// The window manager's close (Alt+F4) is the card's close: the installer leaves rather than running on
// with no window, and stays while it installs.
TEST(InstallerScene, TheWindowManagersCloseLeavesUnlessInstalling)
{
    Window window;
    auto* shown = window.scene->window();
    ASSERT_TRUE(window.hasKeys());
    // A close while installing is refused, and the window stays.
    window.scene->model().setWorking();
    // Called directly rather than through the window manager, so the refusal can be checked as
    // soon as the call returns.
    shown->close();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(window.quits, 0);

    window.scene->model().setReady();
    test::tool("xdotool", {"key", "alt+F4"});
    EXPECT_TRUE(test::waitFor([&] { return window.quits == 1; }));
}

TEST(InstallerScene, AnotherStartBringsTheCardForward)
{
    Window window;
    auto* shown = window.scene->window();
    shown->hide();
    window.scene->bringForward();
    EXPECT_TRUE(shown->isVisible());

    // Away on its flight, the card stays away.
    window.scene->model().setVisible(false);
    shown->hide();
    window.scene->bringForward();
    EXPECT_FALSE(shown->isVisible());
}
