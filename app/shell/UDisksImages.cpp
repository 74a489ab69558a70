/*
 * Tells whether a mounted volume comes from a loop device and, on request, unmounts it and deletes
 * that device, through blocking D-Bus calls to UDisks2. Both public methods begin with find(),
 * which reads the service's whole object tree and matches on the mount point; detach() then acts
 * on the paths it returned. Nothing is kept between calls: each connection has a fresh name and is
 * closed before the method returns. An unreachable service and a volume that is no image both come
 * out as false.
 */
#include "app/shell/UDisksImages.h"

#include "base/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QMap>
#include <QThread>
#include <QUuid>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"instalacja"};

constexpr QLatin1StringView service{"org.freedesktop.UDisks2"};
constexpr QLatin1StringView filesystemInterface{"org.freedesktop.UDisks2.Filesystem"};
constexpr QLatin1StringView partitionInterface{"org.freedesktop.UDisks2.Partition"};
constexpr QLatin1StringView loopInterface{"org.freedesktop.UDisks2.Loop"};

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;

// Mount points are arrays of bytes ending in a zero byte.
QList<QByteArray> mountPointsOf(const QVariant& value)
{
    QList<QByteArray> out;
    // A missing property arrives here as an invalid variant and gives an empty list, so that
    // object matches no volume.
    if (!value.canConvert<QDBusArgument>())
        return out;
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QByteArray point;
        argument >> point;
        // Without this the comparison in find() would fail: the bytes of "/mnt/a" plus the zero
        // must equal the plain path "/mnt/a".
        if (point.endsWith('\0'))
            point.chop(1);
        out << point;
    }
    argument.endArray();
    return out;
}

// Gives an empty string when the variant holds no object path; find() checks for that.
QString pathOf(const QVariant& value)
{
    return value.value<QDBusObjectPath>().path();
}

} // namespace

UDisksImages::UDisksImages(QString bus) : bus_(std::move(bus))
{
    // QDBusReply<Objects> in find() can only unpack the nested maps once both types are registered
    // with Qt's D-Bus type system.
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<Objects>();
}

std::optional<UDisksImages::Found> UDisksImages::find(const fs::path& volume) const
{
    // A connection of this thread's own: the calls block, and they run away from the main thread.
    const auto name = QStringLiteral("plivok-udisks-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<Found> found;
    {
        // The connection object lives in this inner block so that it is gone before
        // disconnectFromBus() drops its name.
        auto connection = bus_.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                                         : QDBusConnection::connectToBus(bus_, name);
        if (connection.isConnected()) {
            auto call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/UDisks2"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
            // Holds the calling thread for up to 5 seconds; a timeout comes back as an invalid
            // reply.
            const QDBusReply<Objects> reply = connection.call(call, QDBus::Block, 5000);
            if (reply.isValid()) {
                const auto objects = reply.value();
                // Normalised as text only, without touching the disk: "/media/x/../y" becomes
                // "/media/y", and symbolic links are not followed.
                const auto wanted = QByteArray::fromStdString(volume.lexically_normal().string());
                for (auto object = objects.begin(); object != objects.end() && !found; ++object) {
                    const auto& interfaces = object.value();
                    if (!interfaces.contains(filesystemInterface))
                        continue;
                    if (!mountPointsOf(interfaces[filesystemInterface].value(QStringLiteral("MountPoints")))
                             .contains(wanted))
                        continue;
                    Found match{object.key().path(), {}};
                    // The file system lies straight on the loop device, so one object is both the
                    // thing to unmount and the thing to delete.
                    if (interfaces.contains(loopInterface))
                        match.loop = match.block;
                    else if (interfaces.contains(partitionInterface)) {
                        // An image with a partition table mounts a partition, say loop0p1, whose
                        // Table names loop0; that parent is the loop device to delete. For a
                        // partition on an ordinary disk the parent has no Loop interface and
                        // match.loop stays empty.
                        const auto table = pathOf(interfaces[partitionInterface].value(QStringLiteral("Table")));
                        const auto parent = objects.find(QDBusObjectPath(table));
                        if (!table.isEmpty() && parent != objects.end() && parent->contains(loopInterface))
                            match.loop = table;
                    }
                    found = match;
                }
            } else {
                log.info("usługa dysków nie odpowiada: %1", reply.error().name());
            }
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return found;
}

bool UDisksImages::isDiskImage(const fs::path& volume)
{
    const auto found = find(volume);
    // An empty loop means that the volume was found but sits on an ordinary device.
    return found && !found->loop.isEmpty();
}

bool UDisksImages::detach(const fs::path& volume)
{
    const auto found = find(volume);
    if (!found || found->loop.isEmpty())
        return false;
    const auto name = QStringLiteral("plivok-udisks-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool detached = false;
    {
        auto connection = bus_.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name)
                                         : QDBusConnection::connectToBus(bus_, name);
        const auto invoke = [&connection](const QString& object, const QString& interface, const QString& method) {
            auto call = QDBusMessage::createMethodCall(service, object, interface, method);
            // Unmount and Delete each take one map of options; an empty one asks for nothing
            // special.
            call << QVariantMap{};
            return connection.call(call, QDBus::Block, 15000).type() != QDBusMessage::ErrorMessage;
        };
        // The order matters: the file system must be released before its device is deleted, and a
        // failed Unmount leaves the loop device alone. When only Delete fails the result is false
        // although the volume is already unmounted.
        detached = connection.isConnected() && invoke(found->block, filesystemInterface, QStringLiteral("Unmount"))
                   && invoke(found->loop, loopInterface, QStringLiteral("Delete"));
    }
    QDBusConnection::disconnectFromBus(name);
    return detached;
}

} // namespace plivok
