#pragma once

#include "kit/console/ReruvuSerwer.h"

#include <QStringView>

#include <optional>

namespace plivok {

/// vesmarick://reruvu?u=<server address>&s=<its Ed25519 key>: a link that proposes a console server.
/// The operator still has to accept it; a link alone never switches servers.
namespace ServerLink {

/// True for every link with the scheme "vesmarick" and the host "reruvu", well-formed or not: such a
/// link belongs to the console even when it proposes nothing.
[[nodiscard]] bool isConsoleLink(const UrlText& link);

/// The proposed server, or nothing unless the link is a console link whose "u" is an https address, or
/// an http or https address on 127.0.0.1 or localhost, and whose "s" is 32 bytes of base64url.
[[nodiscard]] std::optional<ReruvuSerwer> parse(const UrlText& link);

/// Pasted text, blanks and line breaks around it ignored.
[[nodiscard]] std::optional<ReruvuSerwer> parse(QStringView text);

} // namespace ServerLink

} // namespace plivok
