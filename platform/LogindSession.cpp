#include "platform/LogindSession.h"

#include "platform/DesktopScreenLock.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace plivok {

void LogindSession::find(QDBusConnection bus, QObject* context, std::function<void(const QString& path)> found,
                         std::function<void()> unknown)
{
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (!id.isEmpty()) {
        found(DesktopScreenLock::sessionPath(id));
        return;
    }
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
    call << quint32(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [found = std::move(found), unknown = std::move(unknown)](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         const QDBusPendingReply<QDBusObjectPath> reply = *done;
                         if (reply.isError())
                             unknown();
                         else
                             found(reply.value().path());
                     });
}

} // namespace plivok
