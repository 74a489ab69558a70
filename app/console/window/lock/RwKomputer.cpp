/*
 * Reads the account's full name from the passwd database and the computer's name from the system
 * bus. The name lookup is a chain: ask hostnamed, turn a failure there into an empty string, and
 * take the kernel's host name when nothing usable came back.
 */
#include "app/console/window/lock/RwKomputer.h"

#include "base/Await.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace plivok::RwKomputer {

QString fullName()
{
    std::vector<char> buffer(16'384);
    passwd entry{};
    passwd* found = nullptr;
    // A zero result with found still null means that no account matched. The strings of entry
    // point into buffer, so the text is copied out before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    // "Full Name,Room 5,123" gives "Full Name".
    return QString::fromUtf8(found->pw_gecos).section(u',', 0, 0).trimmed();
}

namespace {

Task<QString> prettyName()
{
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        co_return QString();
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.hostname1"), QStringLiteral("/org/freedesktop/hostname1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.hostname1") << QStringLiteral("PrettyHostname");
    // The call gives up after 2000 ms. A timeout or a D-Bus error becomes an empty string, so
    // name() falls back instead of throwing.
    co_return co_await suspend<QString>([bus, call](Completion<QString> done) {
        auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, 2000));
        QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, watcher.get(),
                         [done](QDBusPendingCallWatcher* finished) {
                             const QDBusPendingReply<QDBusVariant> reply = *finished;
                             done.succeed(reply.isError() ? QString() : reply.value().variant().toString());
                         });
        return watcher; // a task that stops waiting drops the call's answer with it
    });
}

} // namespace

Task<QString> name()
{
    auto pretty = (co_await prettyName()).trimmed();
    if (!pretty.isEmpty())
        co_return pretty;
    co_return QSysInfo::machineHostName();
}

} // namespace plivok::RwKomputer
