/*
 * Writes a pairing link from a key, a name and optional ids, and reads one back from a URL or from
 * loose text. Reading text trims and parses it, then goes through the URL overload, where the
 * scheme, host, key and ids must pass before a PairingLink exists. The name alone is repaired
 * instead of refused. A link that was read can then give the DeviceKey to connect with.
 */
#include "kit/link/PairingLink.h"

#include "base/Base64Url.h"
#include "base/Text.h"
#include "kit/link/Pairing.h"

#include <QUrl>

namespace plivok {

namespace {

QString queryValue(const QString& value)
{
    // Percent-encoding leaves only ASCII, so the Latin-1 step loses nothing. A name such as "A&B"
    // becomes "A%26B" and cannot start another parameter.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

std::optional<QString> firstValue(const std::vector<UrlText::QueryItem>& items, QStringView name)
{
    // A repeated name counts by its first item: "k=A&k=B" gives A.
    for (const auto& item : items)
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

} // namespace

UrlText PairingLink::url() const
{
    QString text = QString::fromLatin1(Pairing::scheme.data(), qsizetype(Pairing::scheme.size()));
    text += QStringLiteral("://pair?k=") + Base64Url::encode(key) + QStringLiteral("&n=") + queryValue(macName);
    if (deviceID)
        text += QStringLiteral("&i=") + queryValue(*deviceID);
    if (macID)
        text += QStringLiteral("&m=") + queryValue(*macID);
    // Every piece is percent-encoded or from the base64url alphabet, so the text always parses.
    return *UrlText::parse(text);
}

std::optional<PairingLink> PairingLink::read(const UrlText& url)
{
    const auto scheme = url.scheme();
    const auto host = url.host();
    if (!scheme || Text::lowercased(*scheme) != QLatin1String(Pairing::scheme.data(), qsizetype(Pairing::scheme.size()))
        || !host || Text::lowercased(*host) != QLatin1String("pair") || !url.query())
        return std::nullopt;
    const auto items = url.queryItems();

    const auto encodedKey = firstValue(items, u"k");
    if (!encodedKey)
        return std::nullopt;
    auto key = Base64Url::decodeLenient(*encodedKey);
    if (!key || key->size() != Pairing::keyLength)
        return std::nullopt;

    const auto deviceID = firstValue(items, u"i");
    const auto macID = firstValue(items, u"m");
    // A missing id is fine, but a malformed one refuses the whole link.
    if ((deviceID && !Pairing::isValidID(*deviceID)) || (macID && !Pairing::isValidID(*macID)))
        return std::nullopt;

    QString name = Text::trimmed(Text::removingControlCharacters(firstValue(items, u"n").value_or(QString())));
    name = name.isEmpty() ? QStringLiteral("Mac") : Text::cutToGraphemes(name, maxNameCharacters);
    return PairingLink{std::move(*key), std::move(name), deviceID, macID};
}

std::optional<PairingLink> PairingLink::read(QStringView text)
{
    const auto url = UrlText::parse(Text::trimmed(text));
    return url ? read(*url) : std::nullopt;
}

DeviceKey PairingLink::deviceKey() const
{
    // Only the device id decides the kind of key; the Mac's id plays no part.
    return deviceID ? DeviceKey::device(*deviceID, key) : DeviceKey::legacy(key);
}

} // namespace plivok
