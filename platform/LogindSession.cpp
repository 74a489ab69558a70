/*
 * Follows one boolean property of a logind session and reports its value through a callback. The
 * session path comes from XDG_SESSION_ID or, failing that, from asking logind which session holds
 * this process. Once the path is known, the object subscribes to changes and then reads the
 * current value. All the calls are asynchronous, so the thread never waits for a reply.
 */
#include "platform/LogindSession.h"

#include "base/Log.h"
#include "platform/DesktopScreenLock.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <unistd.h>

namespace plivok {

namespace {

constexpr Log log{"logind"};
constexpr QLatin1StringView login{"org.freedesktop.login1"};
constexpr QLatin1StringView sessionInterface{"org.freedesktop.login1.Session"};
constexpr QLatin1StringView properties{"org.freedesktop.DBus.Properties"};

} // namespace

LogindSessionFlag::LogindSessionFlag(QDBusConnection bus, QString property, std::function<void(bool)> changed,
                                     std::function<void()> unknown, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), property_(std::move(property)), changed_(std::move(changed))
{
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (!id.isEmpty()) {
        watch(DesktopScreenLock::sessionPath(id));
        return;
    }
    auto call = QDBusMessage::createMethodCall(login, QStringLiteral("/org/freedesktop/login1"),
                                               QStringLiteral("org.freedesktop.login1.Manager"),
                                               QStringLiteral("GetSessionByPID"));
    // The method takes an unsigned 32-bit number, and D-Bus matches argument types exactly, so the
    // signed pid is converted.
    call << quint32(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, unknown = std::move(unknown)](QDBusPendingCallWatcher* done) {
                // Deleted later because the watcher is still emitting the signal that runs this
                // lambda.
                done->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *done;
                if (reply.isError())
                    unknown();
                else
                    watch(reply.value().path());
            });
}

void LogindSessionFlag::watch(const QString& path)
{
    path_ = path;
    // Subscribed before the read, so a change that falls between the two is not missed. If
    // subscribing fails, the value is still read once.
    if (!bus_.connect(login, path, properties, QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList))))
        log.warning("nie można słuchać logind: %1", bus_.lastError().message());
    read();
}

void LogindSessionFlag::read()
{
    auto call = QDBusMessage::createMethodCall(login, path_, properties, QStringLiteral("Get"));
    call << sessionInterface << property_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        // On an error the callback is not called, and whoever listens keeps the value it had.
        if (!reply.isError())
            changed_(reply.value().variant().toBool());
    });
}

void LogindSessionFlag::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated)
{
    // The signal covers every interface of the object, and another one could have a property of
    // the same name.
    if (interface != sessionInterface)
        return;
    if (const auto found = changed.find(property_); found != changed.end())
        changed_(found->toBool());
    else if (invalidated.contains(property_))
        read();
}

} // namespace plivok
