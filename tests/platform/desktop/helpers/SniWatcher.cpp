// A small StatusNotifier watcher with a host, as a panel would run on the session bus: it lists the items
// that register and forgets those whose service leaves. It prints "ready" once it owns its name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>

#include <cstdio>

// Callers on the bus reach the slots, signals and properties by their C++ names, under the
// interface named in the class info, so renaming one of them changes what an item or a panel sees.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit Watcher(QDBusConnection bus) : bus_(std::move(bus)), services_(this)
    {
        // The parameter has been moved from by now, so the body works on the member.
        services_.setConnection(bus_);
        services_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&services_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& service) {
            // The signal goes out while the entry still exists. Erasing already yields the next
            // position, so the iterator is stepped only when nothing was removed.
            for (auto it = items_.begin(); it != items_.end();) {
                if (it->startsWith(service)) {
                    emit StatusNotifierItemUnregistered(*it);
                    it = items_.erase(it);
                } else {
                    ++it;
                }
            }
        });
    }

    [[nodiscard]] QStringList items() const { return items_; }
    [[nodiscard]] bool hostRegistered() const { return true; }
    [[nodiscard]] int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // An item may name its object path alone; it then lives at the caller's own name.
        const auto owner = service.startsWith(u'/') ? message.service() : service;
        // A caller at ":1.7" that names only "/StatusNotifierItem" is kept as
        // ":1.7/StatusNotifierItem", while a plain service name is kept as it came. The watch
        // below needs the bare bus name, hence the separate owner.
        const auto entry = service.startsWith(u'/') ? owner + service : service;
        // Registering the same entry again changes nothing and sends no second signal.
        if (!items_.contains(entry)) {
            items_ << entry;
            services_.addWatchedService(owner);
            emit StatusNotifierItemRegistered(entry);
        }
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection bus_;
    QDBusServiceWatcher services_;
    QStringList items_;
};

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    auto bus = QDBusConnection::sessionBus();
    Watcher watcher{bus};
    // The object is exported before the name is taken, so whoever sees the name appear finds the
    // object already answering. If the export fails, the name is not asked for at all.
    if (!bus.registerObject("/StatusNotifierWatcher", &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                | QDBusConnection::ExportAllProperties)
        || !bus.registerService("org.kde.StatusNotifierWatcher")) {
        std::puts("refused");
        return 1;
    }
    std::puts("ready");
    // With its output sent to a file, stdout is buffered in full; unflushed, "ready" would sit in
    // the buffer while the loop runs and a test polling the file would not see it.
    std::fflush(stdout);
    return application.exec();
}

#include "SniWatcher.moc"
