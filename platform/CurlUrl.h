#pragma once

#include <QByteArray>

#include <curl/curl.h>

#include <memory>

namespace plivok {

/// URLs as libcurl parses them, and which of them an exchange may reach.
namespace CurlUrl {

struct Deleter {
    void operator()(CURLU* url) const;
};
using Handle = std::unique_ptr<CURLU, Deleter>;

/// The URL as given: no dot segments folded, nothing percent-encoded. Throws HttpError (badRequest).
[[nodiscard]] Handle parse(const QByteArray& text);
/// One part of the URL; empty when it has none.
[[nodiscard]] QByteArray part(CURLU* url, CURLUPart which, unsigned flags = 0);
/// Refuses every scheme but https, and plain http except to loopback when the request allows it.
void checkScheme(CURLU* url, bool allowPlainLoopback);

struct Origin {
    QByteArray scheme, host, port;
    bool operator==(const Origin&) const = default;
};
/// Scheme and host in lower case, and the port, the scheme's own when none is written.
[[nodiscard]] Origin originOf(CURLU* url);

} // namespace CurlUrl

} // namespace plivok
