#pragma once

#include "base/UrlText.h"

#include <string_view>

namespace plivok {

/// The rule for every relay or directory server that a card, key or account names: https with a host
/// and nothing that could smuggle credentials or change the request (no user, password, query or
/// fragment, not even an empty one). Plain http is allowed only to localhost, and only when asked.
[[nodiscard]] bool isAcceptableServerURL(const UrlText& url, bool allowInsecureLocalhost);

} // namespace plivok

namespace plivok {

/// The process-wide default of the localhost allowance for cards read without an explicit choice. Off
/// unless a test harness that runs its relay on loopback turns it on; the application never does.
[[nodiscard]] bool insecureLocalhostAllowedByDefault();
void allowInsecureLocalhostByDefault(bool allowed);

/// The reading option that overrides the default for one document and everything nested in it.
inline constexpr std::string_view insecureLocalhostOption = "pl.vesmarick.card.allowsInsecureLocalhost";

} // namespace plivok
