/*
 * Formats device tokens, reads the push environment from a provisioning profile, and decides
 * whether a stored registration can still be used.
 */
#include "kit/relay/PushRegistration.h"

#include "base/Strings.h"

#include <QRegularExpression>

namespace plivok {

QString PushRegistration::hexToken(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex());
}

PushEnvironment PushRegistration::environmentFromProfile(const std::optional<QByteArray>& profile)
{
    if (!profile)
        return PushEnvironment::production;
    // Only whitespace may stand between the key and its string. Latin-1 maps each byte to one
    // character, so binary data around the text doesn't disturb the search.
    static const QRegularExpression entry(QStringLiteral("<key>aps-environment</key>\\s*<string>([a-z]+)</string>"));
    const auto match = entry.match(QString::fromLatin1(*profile));
    if (match.hasMatch() && match.captured(1) == u"development")
        return PushEnvironment::sandbox;
    return PushEnvironment::production;
}

bool PushRegistration::isCurrent(const QString& currentToken, PushEnvironment currentEnvironment, PushKind currentKind,
                                 ReferenceTime now) const
{
    // Valid ages run from 0 up to but not including 604800 seconds: 604799 is current, 604800 is
    // not. A clock set back makes the age negative, which also fails.
    const double age = now.seconds - registeredAt.seconds;
    return token == currentToken && environment == currentEnvironment && kind == currentKind && age >= 0
           && age < maxAgeSeconds;
}

QString PushRegistration::waitingText(const QString& sender)
{
    return tx("%@: paczka czeka na odebranie", sender);
}

} // namespace plivok
