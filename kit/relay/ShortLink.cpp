/*
 * Builds web links and the short codes people read out. A link's URL takes only the scheme, host
 * and port from the server, through detail::origin, which UploadLink uses as well. Text that does
 * not parse as a URL gives an empty UrlText instead of an error.
 */
#include "kit/relay/ShortLink.h"

#include "base/Base64Url.h"
#include "base/Text.h"
#include "kit/relay/RelayServer.h"

#include <QUrl>

namespace plivok {

QString detail::origin(const UrlText& server, bool lowerScheme)
{
    QString text;
    if (const auto scheme = server.scheme())
        text = (lowerScheme ? Text::lowercased(*scheme) : *scheme) + QStringLiteral("://");
    else
        text = QStringLiteral("//");
    QString host = server.host().value_or(QString());
    // Without brackets the colons of an IPv6 host would run into the port: "::1" with port 8080
    // has to become "[::1]:8080".
    if (host.contains(u':'))
        host = u'[' + host + u']';
    text += host;
    if (const auto port = server.port())
        text += u':' + QString::number(*port);
    return text;
}

ShortLink ShortLink::make(const UrlText& server, QStringView typed)
{
    QString code;
    // Letters are raised before the test and everything else is dropped, so "ab-3 x" gives "AB3X".
    for (const QChar c : typed) {
        const QChar upper = c.toUpper();
        if ((upper >= u'A' && upper <= u'Z') || (upper >= u'0' && upper <= u'9'))
            code += upper;
    }
    ShortLink link;
    link.url = UrlText::parse(detail::origin(server, true) + u'/' + code).value_or(UrlText());
    link.address = RelayServer::address(server) + u'/';
    link.code = code;
    link.isUnencrypted = !RelayServer::isHTTPS(server);
    return link;
}

QString ShortLink::displayText() const
{
    return isUnencrypted ? address + code + RelayServer::unencryptedMarker() : address + code;
}

UrlText ShareLink::url(const UrlText& server, const QString& id, const ShareKey& key)
{
    // The id may keep dots of its own; base64url has none, so the last dot is where the key
    // begins.
    const QString fragment = QString::fromLatin1(QUrl::toPercentEncoding(id, "!$&'()*+,;=:@/?-._~"));
    return UrlText::parse(detail::origin(server, false) + QStringLiteral("/s#") + fragment + u'.'
                          + Base64Url::encode(key.view()))
        .value_or(UrlText());
}

QString ShareCode::grouped(QStringView code)
{
    // Counting graphemes keeps a combined character whole. "123456" becomes "123 456", while "123"
    // stays.
    const QStringList characters = Text::graphemes(code);
    if (characters.size() < 4)
        return code.toString();
    return characters.mid(0, 3).join(QString()) + u' ' + characters.mid(3).join(QString());
}

} // namespace plivok
