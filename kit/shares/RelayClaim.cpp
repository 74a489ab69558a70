/*
 * Wraps a share key for one claimant and unwraps it on the other side. answer() checks the opening
 * time, makes a one-time key pair and nonce, calls seal() and sends the result; open() reverses
 * seal() with the claimant's private key. Both check the peer's public key before key agreement
 * and derive the AES key through wrappingKey().
 */
#include "kit/shares/RelayClaim.h"

#include "base/AesGcm.h"
#include "base/Base64Url.h"
#include "base/CryptoError.h"
#include "base/Hkdf.h"
#include "base/Random.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/RelayError.h"

namespace plivok {

namespace {

constexpr QByteArrayView label = "pliv v1 claim";

QByteArray bytesOf(const P256::PublicKey& key)
{
    return {reinterpret_cast<const char*>(key.data()), qsizetype(key.size())};
}

SecretBytes wrappingKey(const P256::PrivateKey& own, QByteArrayView peer, QByteArrayView claimKey,
                        QByteArrayView senderKey)
{
    // Both sides must append the claimant's key first and the sender's second: seal() passes peer
    // then sender, open() passes own then sender. Swapped on one side, the derived keys would
    // differ and opening would fail. With 65-byte points the info is 13 + 65 + 65 = 143 bytes.
    const SecretBytes shared = own.sharedSecret(peer);
    QByteArray info = label.toByteArray();
    info += claimKey;
    info += senderKey;
    return Hkdf::derive(shared.view(), {}, info, 32);
}

} // namespace

QByteArray RelayClaim::publicKey(QByteArrayView bytes)
{
    if (!P256::isValidPublicKey(bytes))
        throw RelayError(RelayError::Case::badPublicKey);
    return bytes.toByteArray();
}

std::optional<QByteArray> RelayClaim::salt(QStringView text)
{
    return Base64Url::decode(text, saltLength);
}

ClaimAnswer RelayClaim::seal(QByteArrayView key, QByteArrayView claimKey, const P256::PrivateKey& privateKey,
                             QByteArrayView nonce)
{
    const QByteArray peer = publicKey(claimKey);
    const QByteArray sender = bytesOf(privateKey.publicKey());
    if (nonce.size() != AesGcm::nonceSize)
        throw RelayError(RelayError::Case::badKey);
    const SecretBytes wrapping = wrappingKey(privateKey, peer, peer, sender);
    AesGcm cipher(wrapping.view());
    return {sender, cipher.sealCombined(nonce, key, label)};
}

ShareKey RelayClaim::open(const ClaimAnswer& answer, const P256::PrivateKey& privateKey)
{
    const QByteArray sender = publicKey(answer.senderPublicKey);
    const QByteArray own = bytesOf(privateKey.publicKey());
    // With a 12-byte nonce and a 16-byte tag, anything under 28 bytes cannot be a sealed message;
    // a wrapped 32-byte key takes 60.
    if (answer.wrapped.size() < AesGcm::nonceSize + AesGcm::tagSize)
        throw RelayError(RelayError::Case::badKey);
    const SecretBytes wrapping = wrappingKey(privateKey, sender, own, sender);
    QByteArray plain;
    try {
        AesGcm cipher(wrapping.view());
        plain = cipher.openCombined(answer.wrapped, label);
    } catch (const CryptoError&) {
        throw RelayError(RelayError::Case::badKey);
    }
    const auto key = ShareKey::from(plain);
    // Wiped before the check, so plaintext of the wrong length is cleared too.
    plain.fill(0);
    if (!key)
        throw RelayError(RelayError::Case::badKey);
    return *key;
}

Task<void> RelayClaim::answer(PendingClaim claim, QString share, ShareKey key, RelayClient& client,
                              std::optional<UnixTime> opensAt, UnixTime now)
{
    // Opening exactly at `now` is allowed: with now at 1000, an opensAt of 1000 passes and 1001
    // throws.
    if (opensAt && opensAt->seconds > now.seconds)
        throw RelayClaimError(*opensAt);
    ClaimAnswer sealed;
    {
        // The inner scope destroys the private key before the await, so it does not sit in the
        // suspended coroutine while the request runs.
        const P256::PrivateKey ephemeral = P256::PrivateKey::generate();
        const QByteArray nonce = Random::bytes(AesGcm::nonceSize);
        sealed = seal(key.view(), claim.publicKey, ephemeral, nonce);
    }
    try {
        co_await client.answerClaim(share, claim.id, sealed);
    } catch (const RelayAPIError& refused) {
        // A repeated answer is sealed with a new key pair, so its bytes differ from the first.
        if (refused.which() == RelayAPIError::Case::server && refused.httpStatus() == 409)
            co_return;
        throw;
    }
}

} // namespace plivok
