#pragma once

#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/model/RelayAccount.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QString>

namespace plivok {

/// A relay account without a person behind it: the relay hands out a challenge, the device answers it
/// with an attestation that its caller makes, and gets a bearer token. Refusals are RelayAPIError by
/// these requests' own rules (404, 410 and 429 have cases; every other status is `server`); failures of
/// the transport pass through.
class PublicAccount {
public:
    static constexpr qsizetype challengeSize = 32;

    /// The 32 bytes to attest.
    [[nodiscard]] static Task<QByteArray> challenge(UrlText server, HttpClient& http);
    /// The new account on `server`.
    [[nodiscard]] static Task<RelayAccount> registerAccount(UrlText server, QByteArray challenge, QString keyID,
                                                            QByteArray attestation, HttpClient& http);
    /// SHA-256, for the caller's attestation of the challenge.
    [[nodiscard]] static QByteArray digest(QByteArrayView bytes);
};

} // namespace plivok
