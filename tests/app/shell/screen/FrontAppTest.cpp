// Another application coming to the front of the desktop renews the watch over live coding sessions,
// once for each application; windows of the application already in front do not count.
#include "app/hub/Station.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "platform/desktop/ActiveWindowWatch.h"
#include "tests/app/hub/DesktopFakes.h"
#include "tests/app/hub/StationParts.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QProcess>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

QByteArray xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10'000);
    return tool.readAllStandardOutput().trimmed();
}

WId activeWindow()
{
    return WId(xdotool({QStringLiteral("getactivewindow")}).toULongLong());
}

/// Asks the window manager to bring the window forward, and asks again while it has not: a window
/// shown a moment ago may not be mapped yet, and the first ask is then dropped.
bool activate(WId window)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        xdotool({QStringLiteral("windowactivate"), QString::number(window)});
        if (test::waitQuietly([window] { return activeWindow() == window; }, std::chrono::seconds{2}))
            return true;
    }
    ADD_FAILURE() << "window " << window << " never came to the front";
    return false;
}

struct Desk {
    fs::path root = test::freshFolder("front");
    ManualClock clock;
    Settings settings{root / "settings.json"};
    MemorySecretStore keys;
    MemorySharedStore shared;
    Station station{test::stationParts(root, settings, keys, shared, clock, clock)};
    test::FakeAgents agents{clock};
    ActiveWindowWatch watch;
    QWindow mine;
    QWindow alsoMine;
    QProcess other;

    Desk()
    {
        station.setAgents(&agents);
        PlivSession session;
        session.id = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
        session.backgroundID = QStringLiteral("bg-1");
        session.name = QStringLiteral("Poprawki");
        station.sessionBook().add(session);
        for (auto* window : {&mine, &alsoMine}) {
            window->resize(200, 120);
            window->show();
        }
        for (auto* window : {&mine, &alsoMine})
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // The application's own way to the front, as the shell wires it.
        watch.onActivated = [this] { station.noteAppActivated(); };
    }
    ~Desk()
    {
        other.kill();
        other.waitForFinished();
    }

    /// A window of another program; its id.
    [[nodiscard]] WId otherWindow()
    {
        other.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("inny"), QStringLiteral("x")});
        QByteArray found;
        EXPECT_TRUE(test::waitFor([&] {
            found = xdotool({QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("inny")});
            return !found.isEmpty();
        }));
        return WId(found.split('\n').front().toULongLong());
    }
};

} // namespace

TEST(FrontApp, AnotherApplicationInFrontRenewsTheSessionWatchOnce)
{
    Desk desk;
    ASSERT_TRUE(activate(desk.mine.winId()));
    ASSERT_TRUE(desk.watch.start());
    const WId other = desk.otherWindow();
    // Whatever the display still had to say of a change has come in by then.
    const auto settled = [&](int watches) {
        const bool reached = test::waitFor([&] { return desk.agents.watches >= watches; });
        QTest::qWait(200);
        return reached && desk.agents.watches == watches;
    };

    ASSERT_TRUE(activate(other));
    EXPECT_TRUE(settled(1)) << desk.agents.watches;
    ASSERT_TRUE(activate(desk.mine.winId()));
    EXPECT_TRUE(settled(2)) << desk.agents.watches;
    EXPECT_EQ(desk.agents.watching, 1) << "the renewed watch replaced the one before";

    // Another window of the application in front is no other application.
    ASSERT_TRUE(activate(desk.alsoMine.winId()));
    EXPECT_TRUE(settled(2)) << desk.agents.watches;
    ASSERT_TRUE(activate(other));
    EXPECT_TRUE(settled(3)) << desk.agents.watches;
}

} // namespace plivok
