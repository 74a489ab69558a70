#include "platform/DesktopIdleTime.h"

#include "base/Await.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <memory>

namespace plivok {

namespace {

// The task may end inside the watcher's own signal, so the watcher goes later.
struct Later {
    void operator()(QObject* object) const { object->deleteLater(); }
};

auto ask(const QDBusConnection& bus, const QDBusMessage& call)
{
    return suspend<QDBusMessage>([bus, call](Completion<QDBusMessage> done) mutable {
        std::unique_ptr<QDBusPendingCallWatcher, Later> watcher(new QDBusPendingCallWatcher(bus.asyncCall(call, 2000)));
        QObject::connect(
            watcher.get(), &QDBusPendingCallWatcher::finished,
            [done = std::move(done)](QDBusPendingCallWatcher* finished) { done.succeed(finished->reply()); });
        return watcher;
    });
}

std::optional<double> number(const QDBusMessage& reply, double scale)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = reply.arguments().front().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value / scale;
}

} // namespace

DesktopIdleTime::DesktopIdleTime(IdleTime* fallback) : bus_(QDBusConnection::sessionBus()), fallback_(fallback) {}

Task<std::optional<double>> DesktopIdleTime::seconds()
{
    if (auto found = co_await onBus())
        co_return found;
    if (!fallback_)
        co_return std::nullopt;
    co_return co_await fallback_->seconds();
}

Task<std::optional<double>> DesktopIdleTime::onBus()
{
    if (!bus_.isConnected())
        co_return std::nullopt;
    // Milliseconds from the compositor's monitor.
    const auto monitor =
        co_await ask(bus_, QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                          QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                                          QStringLiteral("org.gnome.Mutter.IdleMonitor"),
                                                          QStringLiteral("GetIdletime")));
    if (const auto found = number(monitor, 1000))
        co_return found;
    // Seconds from the screen saver.
    const auto saver = co_await ask(bus_, QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                                         QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                                         QStringLiteral("org.freedesktop.ScreenSaver"),
                                                                         QStringLiteral("GetSessionIdleTime")));
    co_return number(saver, 1);
}

} // namespace plivok
