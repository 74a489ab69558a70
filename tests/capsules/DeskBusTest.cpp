/*
 * Connects the keeper to a real `DesktopScreenLock` on a private D-Bus, where the test plays the
 * desktop. Each round keeps a sit capsule, signals a lock, moves the manual clock on, signals the
 * unlock and expects the capsule to land. The first round speaks as the screen saver, the second
 * through the session's LockedHint property. A second test checks how session ids become object
 * paths.
 */
#include "capsules/MacCapsules.h"
#include "platform/DesktopScreenLock.h"

#include "tests/capsules/CapsuleFixtures.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;

TEST(DeskBus, LockAndUnlockSignalsReachTheKeeper)
{
    // Declared first, so the bus stands before the lock is built and is destroyed after it.
    test::PrivateBus bus;
    auto desk = bus.desk({"org.freedesktop.ScreenSaver", "org.freedesktop.login1"});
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
        // Nothing has landed in the first round, so the id also tells which signal failed.
        const auto id = landed.empty() ? QString("saver") : QString("logind");
        ASSERT_TRUE(keeper.keep(ReceivedItem{test::header("a"), test::staged("a"), std::nullopt},
                                test::term(id, 0, 1, {}, true)));
        // The lock's watch on the bus may not stand yet when the desk first speaks, and what it says
        // before is lost: it says the same until it is heard.
        ASSERT_TRUE(test::waitFor(
            [&] {
                say(true);
                return screen.locked();
            },
            10s))
            << id.toStdString();
        // The absence is measured on the manual clock, so it has to pass between the two signals.
        // It costs no real time.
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
    // A digit at the start is replaced by an underscore and its character code in hex, "2" being
    // 32; the digit in "c1" is not at the start and stays. A hyphen is escaped anywhere, as 2d.
    EXPECT_EQ(DesktopScreenLock::sessionPath("2"), "/org/freedesktop/login1/session/_32");
    EXPECT_EQ(DesktopScreenLock::sessionPath("a-b"), "/org/freedesktop/login1/session/a_2db");
}
