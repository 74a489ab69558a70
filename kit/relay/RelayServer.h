#pragma once

#include "base/UrlText.h"

#include <QString>

#include <optional>

namespace plivok {

class Settings;

/// Texts and tests of relay server addresses.
class RelayServer {
public:
    /// The service's own relay: the "defaultServer" setting, when it is an https URL with a host and
    /// no path. Nothing ships, so without the setting there is none.
    [[nodiscard]] static std::optional<UrlText> defaultServer(const Settings& settings);

    /// The host, with ":" and the port when one is named, without invisible characters; preceded by
    /// the scheme and "://" unless the scheme is https. Without a host, the whole URL so cleaned.
    [[nodiscard]] static QString address(const UrlText& server);
    /// The address, with the unencrypted marker when the server is not https.
    [[nodiscard]] static QString label(const UrlText& server);
    [[nodiscard]] static bool isHTTPS(const UrlText& server);
    /// One space and "(bez szyfrowania)" in the interface language.
    [[nodiscard]] static QString unencryptedMarker();
};

} // namespace plivok
