#include "platform/UserSession.h"
#include "platform/DesktopScreenLock.h"

#include "tests/support/PrivateBus.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;

TEST(LogindUserSession, FollowsTheSessionsActiveProperty)
{
    test::PrivateBus bus;
    auto desk = bus.desk({"org.freedesktop.login1"});
    LogindUserSession session;
    std::vector<bool> told;
    QObject::connect(&session, &UserSession::changed, [&](bool active) { told.push_back(active); });
    const auto say = [&](const QString& interface, bool active) {
        auto signal = QDBusMessage::createSignal(DesktopScreenLock::sessionPath("c1"),
                                                 "org.freedesktop.DBus.Properties", "PropertiesChanged");
        signal << interface << QVariantMap{{"Active", active}} << QStringList{};
        desk.send(signal);
    };
    // The session's watch on the bus may not stand yet when the desk first speaks, and what it says before
    // is lost: it says the same until it is heard. An unchanged value tells nobody.
    ASSERT_TRUE(test::waitFor(
        [&] {
            say("org.freedesktop.login1.Session", false);
            return !session.active();
        },
        10s));
    EXPECT_EQ(told, (std::vector<bool>{false}));
    // Another interface's Active says nothing of this session: a Seat taken for it would show in what was
    // told once everything the desk said has reached the session.
    say("org.freedesktop.login1.Seat", true);
    say("org.freedesktop.login1.Session", false);
    say("org.freedesktop.login1.Session", true);
    ASSERT_TRUE(test::waitFor([&] { return session.active(); }, 10s));
    test::PrivateBus::caughtUp(desk);
    test::PrivateBus::caughtUp(QDBusConnection::systemBus());
    QCoreApplication::processEvents();
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST(LogindUserSession, WithoutASystemBusStaysActive)
{
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    LogindUserSession session;
    EXPECT_TRUE(session.active());
}
