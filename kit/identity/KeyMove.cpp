/*
 * Holds the non-template helpers of the move: the identifier tests, the failure text and the time
 * stamp written as a marker.
 */
#include "kit/identity/KeyMove.h"

#include <QDateTime>

namespace plivok {

bool KeyMove::shouldMove(const std::optional<QString>& bundleIdentifier)
{
    // A missing identifier never equals the former one, so it gives false.
    return bundleIdentifier == QString::fromLatin1(formerBundle);
}

QString KeyMove::describe(const std::exception& error)
{
    // A refusal shows its status number, because its what() text is the same for each status.
    if (const auto* refusal = dynamic_cast<const Refusal*>(&error))
        return QStringLiteral("pytałby o hasło (") + QString::number(refusal->status()) + u')';
    return QString::fromUtf8(error.what());
}

QString KeyMove::isoText(WallTime now)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

std::optional<QString> FormerDefaults::formerDomain(const std::optional<QString>& bundleIdentifier)
{
    QString former = QString::fromLatin1(formerDomainName);
    // An unknown identifier also yields nothing, so no settings are taken over then.
    if (!bundleIdentifier || *bundleIdentifier == former)
        return std::nullopt;
    return former;
}

} // namespace plivok
