/*
 * Starts a dbus-daemon with a configuration written to a fresh folder, reads the address it prints
 * and puts that into the environment, where code that opens a bus later finds it. desk connects to
 * the same address under a fixed connection name, which the destructor drops before it stops the
 * daemon. Make the object before the tested code connects, since a connection already open stays
 * on its own bus.
 */
#include "tests/support/PrivateBus.h"

#include "tests/support/TempHome.h"

#include <QDBusMessage>

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <sys/prctl.h>

namespace plivok::test {

PrivateBus::PrivateBus()
{
    const auto folder = freshFolder("bus");
    // The stream is a temporary, so the file is closed and complete before the daemon reads it.
    std::ofstream(folder / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << (folder / "socket").string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    // Runs in the child before exec: the kernel then kills the daemon when the thread that started
    // it ends, even if the destructor never runs.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // --nofork keeps the daemon a direct child of this process, so terminate() in the destructor
    // reaches it.
    daemon_.start("dbus-daemon", {"--nofork", "--print-address=1",
                                  "--config-file=" + QString::fromStdString((folder / "bus.conf").string())});
    if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000))
        throw std::runtime_error("dbus-daemon did not start");
    address_ = daemon_.readLine().trimmed();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.constData(), 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.constData(), 1);
    ::setenv("XDG_SESSION_ID", "c1", 1);
}

PrivateBus::~PrivateBus()
{
    QDBusConnection::disconnectFromBus("desk");
    daemon_.terminate();
    daemon_.waitForFinished(5000);
}

QDBusConnection PrivateBus::desk(const QStringList& names)
{
    // Qt gives back the open connection when the name is already known, so a second call adds its
    // names to the same connection.
    auto connection = QDBusConnection::connectToBus(QString::fromUtf8(address_), "desk");
    for (const auto& name : names)
        connection.registerService(name);
    return connection;
}

void PrivateBus::caughtUp(QDBusConnection connection)
{
    // The bus handles one connection's messages in the order they came and hands a connection what it
    // routes to it in order too: once a call is answered, both lie behind it.
    (void)connection.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

} // namespace plivok::test
