#include "platform/UserSession.h"

#include "base/Log.h"
#include "platform/LogindSession.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace plivok {

namespace {

constexpr Log log{"sesja"};
constexpr QLatin1StringView login{"org.freedesktop.login1"};
constexpr QLatin1StringView sessionInterface{"org.freedesktop.login1.Session"};
constexpr QLatin1StringView properties{"org.freedesktop.DBus.Properties"};

} // namespace

LogindUserSession::LogindUserSession(QObject* parent) : UserSession(parent), system_(QDBusConnection::systemBus())
{
    if (!system_.isConnected()) {
        log.notice("brak magistrali systemowej: zmiana użytkownika nie będzie widoczna");
        return;
    }
    LogindSession::find(
        system_, this, [this](const QString& path) { watch(path); },
        [] { log.notice("logind nie zna tej sesji: zmiana użytkownika nie będzie widoczna"); });
}

void LogindUserSession::watch(const QString& path)
{
    path_ = path;
    if (!system_.connect(login, path, properties, QStringLiteral("PropertiesChanged"), this,
                         SLOT(propertiesChanged(QString, QVariantMap, QStringList))))
        log.warning("nie można słuchać logind: %1", system_.lastError().message());
    readActive();
}

void LogindUserSession::readActive()
{
    auto call = QDBusMessage::createMethodCall(login, path_, properties, QStringLiteral("Get"));
    call << sessionInterface << QStringLiteral("Active");
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        if (!reply.isError())
            set(reply.value().variant().toBool());
    });
}

void LogindUserSession::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated)
{
    if (interface != sessionInterface)
        return;
    if (const auto found = changed.find(QStringLiteral("Active")); found != changed.end())
        set(found->toBool());
    else if (invalidated.contains(QStringLiteral("Active")))
        readActive();
}

} // namespace plivok
