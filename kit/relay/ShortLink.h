#pragma once

#include "base/UrlText.h"
#include "kit/relay/ShareKey.h"

#include <QString>

namespace plivok {

/// A link as shown to people: the server's address and a short code they can read out and type.
struct ShortLink {
    UrlText url;
    /// The server's display address, then "/".
    QString address;
    /// Upper-case ASCII letters and digits only.
    QString code;
    /// The server is not https.
    bool isUnencrypted = false;

    /// The code as typed or received, reduced to upper-case ASCII letters and digits.
    [[nodiscard]] static ShortLink make(const UrlText& server, QStringView code);
    /// Address, code, and the unencrypted marker where it applies.
    [[nodiscard]] QString displayText() const;

    friend bool operator==(const ShortLink&, const ShortLink&) = default;
};

/// The full link of a web share: the share id and key travel only in the fragment, which browsers
/// never send to the server.
struct ShareLink {
    [[nodiscard]] static UrlText url(const UrlText& server, const QString& id, const ShareKey& key);
};

struct ShareCode {
    /// Three characters, a space, then the rest; shorter codes as they are.
    [[nodiscard]] static QString grouped(QStringView code);
};

namespace detail {
/// Scheme (lower-cased when asked), "://", host and port of `server`, as a URL's beginning.
[[nodiscard]] QString origin(const UrlText& server, bool lowerScheme);
} // namespace detail

} // namespace plivok
