#include "platform/desktop/StatusItem.h"

#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/TempHome.h"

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
    const auto output = test::freshFolder("watcher") / "out";
    ProcessSpec spec;
    spec.program = std::filesystem::path(::getenv("PLIVOK_BIN")) / "desktop_sni_watcher";
    spec.environment = ProcessRunner::currentEnvironment();
    auto watcher = runner.start(spec, output, output);
    ASSERT_TRUE(test::waitFor([&] { return text(output).starts_with("ready"); })) << text(output);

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
