#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

namespace plivok::test {

/// A bus of the test's own, standing in for both the session and the system bus, for as long as it
/// lives: DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS name it, and XDG_SESSION_ID is "c1".
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    /// A connection of the test that owns `names`, to send the desktop's signals from.
    [[nodiscard]] QDBusConnection desk(const QStringList& names);
    /// Returns once the bus has taken everything `connection` sent before it, and, on a connection that
    /// listens, once everything the bus routed to it before has been read off it.
    static void caughtUp(QDBusConnection connection);

private:
    QProcess daemon_;
    QByteArray address_;
};

} // namespace plivok::test
