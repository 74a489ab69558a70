#include "kit/console/ServerLink.h"

#include "base/Base64Url.h"

namespace plivok::ServerLink {

namespace {

// Plain http only where nothing crosses a network. Any other scheme (file, ftp, javascript …) would
// have the client speak to something that is no console server.
bool acceptedAddress(const UrlText& address)
{
    const auto scheme = address.scheme();
    const auto host = address.host();
    if (!scheme || !host || host->isEmpty())
        return false;
    if (*scheme == u"https")
        return true;
    return *scheme == u"http" && (*host == u"127.0.0.1" || *host == u"localhost");
}

} // namespace

bool isConsoleLink(const UrlText& link)
{
    return link.scheme() == u"vesmarick" && link.host() == u"reruvu";
}

std::optional<ReruvuSerwer> parse(const UrlText& link)
{
    if (!isConsoleLink(link))
        return std::nullopt;
    const auto address = link.queryValue(u"u");
    if (!address)
        return std::nullopt;
    auto url = UrlText::parse(*address);
    if (!url || !acceptedAddress(*url))
        return std::nullopt;
    const auto keyText = link.queryValue(u"s");
    if (!keyText)
        return std::nullopt;
    auto key = Base64Url::decodeLenient(*keyText);
    if (!key || key->size() != 32)
        return std::nullopt;
    return ReruvuSerwer{std::move(*url), std::move(*key)};
}

std::optional<ReruvuSerwer> parse(QStringView text)
{
    const auto url = UrlText::parse(text.trimmed());
    return url ? parse(*url) : std::nullopt;
}

} // namespace plivok::ServerLink
