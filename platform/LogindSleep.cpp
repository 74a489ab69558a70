/*
 * Turns logind's PrepareForSleep signal into calls of one stored callback, and asks logind for the
 * delay that lets work finish before sleep. The constructor subscribes, watch sets the callback,
 * and prepareForSleep passes each edge on. A delay arrives asynchronously, as a descriptor whose
 * owner ends the delay by closing it.
 */
#include "platform/LogindSleep.h"

#include "base/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>

namespace plivok {

namespace {

constexpr Log log{"zasilanie"};
constexpr QLatin1StringView service{"org.freedesktop.login1"};
constexpr QLatin1StringView path{"/org/freedesktop/login1"};
constexpr QLatin1StringView manager{"org.freedesktop.login1.Manager"};

} // namespace

LogindSleep::LogindSleep(QObject* parent) : QObject(parent), bus_(QDBusConnection::systemBus())
{
    if (!bus_.isConnected()) {
        log.notice("brak magistrali systemowej: uśpienie i wybudzenie nie będą widoczne");
        return;
    }
    // The slot is matched by its text at run time, so a change to its name or bool parameter must
    // be repeated here.
    if (!bus_.connect(service, path, manager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool))))
        log.warning("nie można słuchać logind: %1", bus_.lastError().message());
}

void LogindSleep::watch(std::function<void(bool sleeping)> changed)
{
    // One callback is kept: a later call replaces the earlier one.
    changed_ = std::move(changed);
}

void LogindSleep::delay(std::function<void(SleepDelay)> granted)
{
    if (!bus_.isConnected())
        return;
    auto call = QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Plivok") << QStringLiteral("Plivok kończy pracę przed uśpieniem")
         << QStringLiteral("delay");
    // Parented to this object, which is also the connection's context: if it goes first, granted
    // is never called.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [granted = std::move(granted)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
                if (reply.isError()) {
                    log.notice("logind nie opóźni uśpienia: %1", reply.error().message());
                    return;
                }
                // The reply closes its own descriptor when it goes, so the grant needs a
                // duplicate. It is numbered 3 or higher, clear of the standard streams.
                const int fd = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
                if (fd >= 0)
                    granted(SleepDelay{fd});
            });
}

void LogindSleep::prepareForSleep(bool start)
{
    if (changed_)
        changed_(start);
}

} // namespace plivok
