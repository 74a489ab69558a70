#include "capsules/MacCapsules.h"
#include "platform/DesktopScreenLock.h"

#include "tests/capsules/CapsuleFixtures.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

// A bus of this test alone, standing in for both the session and the system bus, with the screen
// saver's and logind's names owned by the test itself.
class PrivateBus {
public:
    PrivateBus()
    {
        const auto folder = test::freshFolder("bus");
        std::ofstream(folder / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << (folder / "socket").string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        daemon_.start("dbus-daemon", {"--nofork", "--print-address=1",
                                      "--config-file=" + QString::fromStdString((folder / "bus.conf").string())});
        if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000))
            throw std::runtime_error("dbus-daemon did not start");
        address_ = daemon_.readLine().trimmed();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.constData(), 1);
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.constData(), 1);
        ::setenv("XDG_SESSION_ID", "c1", 1);
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus("desk");
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }

    QDBusConnection desk()
    {
        auto connection = QDBusConnection::connectToBus(QString::fromUtf8(address_), "desk");
        connection.registerService("org.freedesktop.ScreenSaver");
        connection.registerService("org.freedesktop.login1");
        return connection;
    }

private:
    QProcess daemon_;
    QByteArray address_;
};

} // namespace

TEST(DeskBus, LockAndUnlockSignalsReachTheKeeper)
{
    PrivateBus bus;
    auto desk = bus.desk();
    DesktopScreenLock screen;
    ManualClock clock;
    std::vector<QString> landed;
    MacCapsules keeper(test::freshFolder(), clock, MacCapsules::Desk{&screen, nullptr, nullptr, [] { return 0ns; }});
    keeper.onDue = [&](const CapsuleRecord& record, const std::vector<CapsuleStore::Item>& items) {
        for (const auto& item : items)
            std::filesystem::remove(item.second);
        landed.push_back(record.id);
    };

    const std::function<void(bool)> saver = [&](bool active) {
        auto signal =
            QDBusMessage::createSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged");
        signal << active;
        desk.send(signal);
    };
    const std::function<void(bool)> hint = [&](bool locked) {
        auto signal = QDBusMessage::createSignal(DesktopScreenLock::sessionPath("c1"),
                                                 "org.freedesktop.DBus.Properties", "PropertiesChanged");
        signal << QString("org.freedesktop.login1.Session") << QVariantMap{{"LockedHint", locked}} << QStringList{};
        desk.send(signal);
    };

    for (const auto& say : {saver, hint}) {
        const auto id = landed.empty() ? QString("saver") : QString("logind");
        ASSERT_TRUE(keeper.keep(ReceivedItem{test::header("a"), test::staged("a"), std::nullopt},
                                test::term(id, 0, 1, {}, true)));
        say(true);
        ASSERT_TRUE(test::waitFor([&] { return screen.locked(); }, 10s)) << id.toStdString();
        clock.advance(300s);
        say(false);
        ASSERT_TRUE(test::waitFor([&] { return !screen.locked(); }, 10s)) << id.toStdString();
        EXPECT_EQ(landed.back(), id);
    }
    EXPECT_EQ(landed.size(), 2u);
}

TEST(DeskBus, SessionPathsAreEscapedAsLogindDoes)
{
    EXPECT_EQ(DesktopScreenLock::sessionPath("c1"), "/org/freedesktop/login1/session/c1");
    EXPECT_EQ(DesktopScreenLock::sessionPath("2"), "/org/freedesktop/login1/session/_32");
    EXPECT_EQ(DesktopScreenLock::sessionPath("a-b"), "/org/freedesktop/login1/session/a_2db");
}
