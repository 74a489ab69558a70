#pragma once

#include "base/Json.h"

#include <QString>
#include <QStringView>

namespace plivok {

/// An account on the relay: the server's base URL and the bearer token. The token is a secret: it
/// goes only into the Authorization header of that server and into the secret store, never a log.
struct RelayAccount {
    UrlText server;
    /// Sent exactly as stored.
    QString token;

    /// True when `token` has 16 to 256 bytes, every one from the base64url alphabet.
    [[nodiscard]] static bool isToken(QStringView token);

    static auto json()
    {
        return Json::fields(Json::field("server", &RelayAccount::server), Json::field("token", &RelayAccount::token));
    }

    friend bool operator==(const RelayAccount&, const RelayAccount&) = default;
};

} // namespace plivok
