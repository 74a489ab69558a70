#include "platform/desktop/StatusItem.h"

#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/TempHome.h"

#include "base/Log.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QPixmap>

#include <gtest/gtest.h>

#include <fstream>

using namespace plivok;

namespace {

std::string text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A connection of its own, as a panel has: the item answers it from this test's event loop.
QDBusConnection panelBus()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, "panel");
}

RunningProcess startWatcher(ProcessRunner& runner, const std::filesystem::path& output)
{
    ProcessSpec spec;
    spec.program = std::filesystem::path(::getenv("PLIVOK_BIN")) / "desktop_sni_watcher";
    spec.environment = ProcessRunner::currentEnvironment();
    auto watcher = runner.start(spec, output, output);
    EXPECT_TRUE(test::waitFor([&] { return text(output).starts_with("ready"); })) << text(output);
    return watcher;
}

QStringList registered()
{
    QDBusInterface watcher("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                           panelBus());
    return watcher.property("RegisteredStatusNotifierItems").toStringList();
}

} // namespace

TEST(StatusNotifier, RegistersOneItemAndHangsPopoversFromTheClick)
{
    SystemClock clock;
    ProcessRunner runner{clock};
    auto watcher = startWatcher(runner, test::freshFolder("watcher") / "out");
    ASSERT_TRUE(StatusItem::trayAvailable());
    StatusItem item;
    QPixmap picture(22, 22);
    picture.fill(Qt::black);
    item.setIcon(QIcon(picture));
    item.setVisible(true);
    ASSERT_TRUE(test::waitFor([] { return registered().size() == 1; })) << registered().join(' ').toStdString();
    const auto entry = registered().first();
    const auto service = entry.section('/', 0, 0);

    // The tray draws the icon itself and never says where.
    EXPECT_FALSE(item.geometry());

    std::vector<StatusItem::Click> clicks;
    QObject::connect(&item, &StatusItem::clicked, [&](const StatusItem::Click& click) { clicks.push_back(click); });
    // Asked without waiting: the item answers from this very thread.
    const auto click = [&](const char* method) {
        auto call =
            QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", method);
        call << 1200 << 10;
        panelBus().asyncCall(call);
    };
    QCursor::setPos(1200, 10);
    ASSERT_TRUE(test::waitFor([] { return QCursor::pos() == QPoint(1200, 10); }));
    click("Activate");
    ASSERT_TRUE(test::waitFor([&] { return clicks.size() == 1; }));
    EXPECT_FALSE(clicks[0].alternate);
    EXPECT_EQ(clicks[0].at, QPoint(1200, 10));
    EXPECT_EQ(item.anchor(), QRect(1200, 10, 1, 1));
    const auto placed = PopoverPlacement::place(item.placementFor({320, 400}));
    EXPECT_EQ(placed.edge, PanelEdge::top);
    EXPECT_EQ(placed.origin, QPointF(960, 11)); // kept on the 1280-wide screen

    // The middle button stands in for the modifier that such trays do not report.
    click("SecondaryActivate");
    ASSERT_TRUE(test::waitFor([&] { return clicks.size() == 2; }));
    EXPECT_TRUE(clicks[1].alternate);

    item.setVisible(false);
    EXPECT_TRUE(test::waitFor([] { return registered().isEmpty(); }));
    watcher.terminate();
}

// A panel that restarts takes its watcher with it for a while: the owner hears once that the icon is
// gone and once that it is back, and the icon registers again by itself.
TEST(StatusNotifier, AWatcherThatGoesAndComesBackIsToldOnceEach)
{
    SystemClock clock;
    ProcessRunner runner{clock};
    const auto folder = test::freshFolder("again");
    auto watcher = startWatcher(runner, folder / "first");
    std::vector<std::pair<Log::Level, QString>> lines;
    const Log::Capture capture([&](Log::Level level, QStringView category, QStringView message) {
        if (category == u"zasobnik")
            lines.emplace_back(level, message.toString());
    });
    StatusItem item;
    QPixmap picture(22, 22);
    picture.fill(Qt::black);
    item.setIcon(QIcon(picture));
    item.setVisible(true);
    ASSERT_TRUE(test::waitFor([] { return registered().size() == 1; }));
    EXPECT_TRUE(lines.empty()) << "a tray found at the start goes unsaid";

    watcher.terminate();
    ASSERT_TRUE(test::waitFor([&] { return !lines.empty(); }));
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].first, Log::Level::warning);

    watcher = startWatcher(runner, folder / "second");
    ASSERT_TRUE(test::waitFor([] { return registered().size() == 1; })) << "the icon registers again";
    ASSERT_TRUE(test::waitFor([&] { return lines.size() >= 2; }));
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1].first, Log::Level::notice);
    watcher.terminate();
}
