#include "platform/CurlUrl.h"

#include "platform/CurlLibrary.h"
#include "platform/HttpError.h"

#include <arpa/inet.h>

namespace plivok::CurlUrl {

namespace {

const CurlLibrary& curl()
{
    return CurlLibrary::get();
}

bool isLoopback(QByteArray host)
{
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true; // libcurl answers this name itself, with loopback addresses
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    in_addr v4{};
    if (::inet_pton(AF_INET, host.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, host.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

} // namespace

void Deleter::operator()(CURLU* url) const
{
    curl().url_cleanup(url);
}

Handle parse(const QByteArray& text)
{
    Handle url{curl().url()};
    if (!url || curl().url_set(url.get(), CURLUPART_URL, text.constData(), CURLU_PATH_AS_IS) != CURLUE_OK)
        throw HttpError(HttpError::Code::badRequest, QStringLiteral("not a URL"));
    return url;
}

QByteArray part(CURLU* url, CURLUPart which, unsigned flags)
{
    char* value = nullptr;
    if (curl().url_get(url, which, &value, flags) != CURLUE_OK || !value)
        return {};
    QByteArray result(value);
    curl().free(value);
    return result;
}

void checkScheme(CURLU* url, bool allowPlainLoopback)
{
    const auto scheme = part(url, CURLUPART_SCHEME).toLower();
    if (scheme == "https")
        return;
    if (scheme == "http" && allowPlainLoopback && isLoopback(part(url, CURLUPART_HOST)))
        return;
    throw HttpError(HttpError::Code::badRequest, QStringLiteral("only https is allowed"));
}

Origin originOf(CURLU* url)
{
    return {part(url, CURLUPART_SCHEME).toLower(), part(url, CURLUPART_HOST).toLower(),
            part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

} // namespace plivok::CurlUrl
