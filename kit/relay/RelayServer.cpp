/*
 * Reads the configured relay server and renders server URLs for display. label builds on address,
 * and both ask isHTTPS, so the scheme prefix and the unencrypted marker appear together.
 */
#include "kit/relay/RelayServer.h"

#include "base/Strings.h"
#include "base/Text.h"
#include "platform/Settings.h"

namespace plivok {

std::optional<UrlText> RelayServer::defaultServer(const Settings& settings)
{
    const auto text = settings.text(u"defaultServer");
    if (!text)
        return std::nullopt;
    auto server = UrlText::parse(*text);
    // A path of "/" counts as none, while "/x" is refused, as are a query, a fragment and user
    // details.
    if (!server || !server->isHttps() || server->host()->isEmpty()
        || !(server->path().isEmpty() || server->path() == u"/") || server->query() || server->fragment()
        || server->userInfo())
        return std::nullopt;
    return server;
}

QString RelayServer::address(const UrlText& server)
{
    const auto host = server.host();
    if (!host || host->isEmpty())
        return Text::removingControlCharacters(server.text());
    QString text = *host;
    // Brackets keep a host that contains colons apart from the port appended next.
    if (text.contains(u':'))
        text = u'[' + text + u']';
    if (const auto port = server.port())
        text += u':' + QString::number(*port);
    text = Text::removingControlCharacters(text);
    if (isHTTPS(server))
        return text;
    return Text::lowercased(server.scheme().value_or(QString())) + QStringLiteral("://") + text;
}

QString RelayServer::label(const UrlText& server)
{
    return isHTTPS(server) ? address(server) : address(server) + unencryptedMarker();
}

// A URL without a scheme counts as not https, so label marks it as unencrypted.
bool RelayServer::isHTTPS(const UrlText& server)
{
    return Text::lowercased(server.scheme().value_or(QString())) == u"https";
}

QString RelayServer::unencryptedMarker()
{
    return u' ' + tx("(bez szyfrowania)");
}

} // namespace plivok
