/*
 * Builds a parcel folder's name from sender and local time, then numbers it until the caller's
 * test finds no clash.
 */
#include "kit/parcels/ReceivedFolder.h"

#include "kit/model/FileNames.h"

#include <QDateTime>

namespace plivok {

QString ReceivedFolder::name(const QString& sender, WallTime at, const QTimeZone& zone)
{
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, zone);
    // A dot parts hours from minutes, because some file systems refuse a colon in names.
    return FileNames::safe(sender) + u' ' + local.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
}

std::filesystem::path ReceivedFolder::unique(const QString& name, const std::filesystem::path& parent,
                                             const std::function<bool(const std::filesystem::path&)>& exists)
{
    std::filesystem::path candidate = parent / name.toStdString();
    // With "A" and "A 2" taken, this gives "A 3".
    for (qint64 counter = 2; exists(candidate); ++counter)
        candidate = parent / (name + u' ' + QString::number(counter)).toStdString();
    return candidate;
}

} // namespace plivok
