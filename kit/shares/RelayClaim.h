#pragma once

#include "base/P256.h"
#include "base/Task.h"
#include "base/UnixTime.h"
#include "kit/relay/PendingClaim.h"
#include "kit/relay/RelayClient.h"
#include "kit/relay/ShareKey.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace plivok {

/// A claim cannot be answered yet: the share opens only at `until`.
class RelayClaimError : public std::exception {
public:
    enum class Case { sealed };

    explicit RelayClaimError(UnixTime until) : until_(until) {}

    [[nodiscard]] Case which() const noexcept { return Case::sealed; }
    [[nodiscard]] UnixTime until() const noexcept { return until_; }
    [[nodiscard]] const char* what() const noexcept override { return "the share is not open yet"; }

    friend bool operator==(const RelayClaimError& a, const RelayClaimError& b) { return a.until_ == b.until_; }

private:
    UnixTime until_;
};

/// Hands a share's key to one browser that claimed it, so that only that browser can read it: P-256 key
/// agreement with a fresh key pair, HKDF-SHA256 and AES-256-GCM, all bound to the label "pliv v1 claim"
/// and to both public keys. The relay sees only the wrapped key.
class RelayClaim {
public:
    static constexpr qsizetype saltLength = PendingClaim::saltLength;

    /// Wraps the key for the claim with a fresh key pair and nonce and sends it. RelayClaimError while the
    /// share is not open; RelayError badPublicKey for a claim key that is no uncompressed P-256 point. A
    /// 409, an answer the relay already has, counts as delivered; other refusals pass through.
    [[nodiscard]] static Task<void> answer(PendingClaim claim, QString share, ShareKey key, RelayClient& client,
                                           std::optional<UnixTime> opensAt, UnixTime now);

    /// The same inputs always give the same bytes. RelayError badKey for a nonce that is not 12 bytes.
    [[nodiscard]] static ClaimAnswer seal(QByteArrayView key, QByteArrayView claimKey,
                                          const P256::PrivateKey& privateKey, QByteArrayView nonce);
    /// The claimant's side. RelayError badPublicKey for a sender key that is no point; badKey for
    /// anything that does not open to 32 bytes.
    [[nodiscard]] static ShareKey open(const ClaimAnswer& answer, const P256::PrivateKey& privateKey);

    [[nodiscard]] static QStringList emojiFingerprint(QByteArrayView publicKey, const std::optional<QByteArray>& salt)
    {
        return PendingClaim::emojiFingerprint(publicKey, salt);
    }
    /// The key itself when it is an uncompressed P-256 point; RelayError badPublicKey otherwise.
    [[nodiscard]] static QByteArray publicKey(QByteArrayView bytes);
    /// Strict base64url of exactly 16 bytes, or nothing.
    [[nodiscard]] static std::optional<QByteArray> salt(QStringView text);
};

} // namespace plivok
