/*
 * Sets up authenticated HPKE between two key holders and seals messages under it. Both setups run
 * two key agreements, bind the result to the three public keys, and hand the shared secret to
 * keySchedule, which derives the AES key and base nonce of a Context. The sides agree only if info
 * and all keys match. Sealing and opening then draw nonces from the Context's counter, so messages
 * must be opened in the order they were sealed.
 */
#include "base/Hpke.h"

#include "base/Hkdf.h"
#include "base/OpenSsl.h"

#include <limits>

namespace plivok {

using Kind = CryptoError::Kind;

namespace {

constexpr std::uint8_t modeAuth = 0x02;
// DHKEM(X25519, HKDF-SHA256), HKDF-SHA256, AES-256-GCM
constexpr QByteArrayView kemSuite{"KEM\x00\x20", 5};
// The length is spelled out because a view made from the literal alone would end at its first zero
// byte: 4 letters and three two-byte ids make 10.
constexpr QByteArrayView hpkeSuite{"HPKE\x00\x20\x00\x01\x00\x02", 10};

QByteArray labelled(QByteArrayView suite, QByteArrayView label, QByteArrayView tail)
{
    constexpr QByteArrayView version{"HPKE-v1"};
    QByteArray out;
    out.reserve(version.size() + suite.size() + label.size() + tail.size());
    out.append(version).append(suite).append(label).append(tail);
    return out;
}

// The labelled inputs hold secrets (the agreement, the PSK) while they are built: they are wiped after.
struct Scratch {
    QByteArray bytes;
    ~Scratch() { std::fill(bytes.begin(), bytes.end(), char(0)); }
};

SecretBytes labelledExtract(QByteArrayView suite, QByteArrayView salt, QByteArrayView label, QByteArrayView ikm)
{
    const Scratch input{labelled(suite, label, ikm)};
    return Hkdf::extract(salt, input.bytes);
}

SecretBytes labelledExpand(QByteArrayView suite, QByteArrayView prk, QByteArrayView label, QByteArrayView info,
                           qsizetype length)
{
    QByteArray input;
    // The wanted length leads as two big-endian bytes, 32 as 00 20, so outputs of different
    // lengths are unrelated.
    input.append(char(length >> 8)).append(char(length & 0xff)).append(labelled(suite, label, info));
    return Hkdf::expand(prk, input, length);
}

SecretBytes extractAndExpand(QByteArrayView dh, QByteArrayView kemContext)
{
    const auto prk = labelledExtract(kemSuite, {}, "eae_prk", dh);
    return labelledExpand(kemSuite, prk.view(), "shared_secret", kemContext, 32);
}

SecretBytes concat(const SecretBytes& a, const SecretBytes& b)
{
    SecretBytes out{a.size() + b.size()};
    std::copy(a.begin(), a.end(), out.data());
    std::copy(b.begin(), b.end(), out.data() + a.size());
    return out;
}

QByteArray kemContext(QByteArrayView encapsulated, QByteArrayView recipient, QByteArrayView sender)
{
    QByteArray out;
    out.append(encapsulated).append(recipient).append(sender);
    return out;
}

} // namespace

// Authenticated mode has no PSK: the key schedule hashes an empty one and an empty id.
Hpke::Context Hpke::keySchedule(const SecretBytes& sharedSecret, QByteArrayView info)
{
    // One mode byte and two 32-byte hashes, 65 bytes, feed both expansions below, so another info
    // changes key and nonce alike.
    QByteArray context(1, char(modeAuth));
    context.append(labelledExtract(hpkeSuite, {}, "psk_id_hash", {}).view());
    context.append(labelledExtract(hpkeSuite, {}, "info_hash", info).view());
    // The shared secret takes the salt's place; the input key is the empty PSK.
    const auto secret = labelledExtract(hpkeSuite, sharedSecret.view(), "secret", {});
    const auto key = labelledExpand(hpkeSuite, secret.view(), "key", context, AesGcm::keySize);
    return Context{AesGcm{key.view()},
                   labelledExpand(hpkeSuite, secret.view(), "base_nonce", context, AesGcm::nonceSize)};
}

std::array<std::uint8_t, AesGcm::nonceSize> Hpke::Context::nextNonce()
{
    // Stops before the count can wrap and repeat a nonce under the same key, which would break
    // AES-GCM.
    if (sequence_ == std::numeric_limits<std::uint64_t>::max())
        detail::fail(Kind::badInput);
    std::array<std::uint8_t, AesGcm::nonceSize> nonce;
    std::copy(baseNonce_.begin(), baseNonce_.end(), nonce.begin());
    // Count 258, 0x0102, changes the last byte by 0x02 and the one before it by 0x01.
    for (int i = 0; i < 8; ++i)
        nonce[nonce.size() - 1 - i] ^= std::uint8_t(sequence_ >> (8 * i));
    ++sequence_;
    return nonce;
}

QByteArray Hpke::Context::seal(QByteArrayView aad, QByteArrayView plaintext)
{
    // The count moves on before sealing, so a seal that throws never leaves its nonce to another
    // message.
    const auto nonce = nextNonce();
    return aead_.seal(nonce, plaintext, aad);
}

SecretBytes Hpke::Context::open(QByteArrayView aad, QByteArrayView ciphertext)
{
    // Keeps the size below from going negative; a ciphertext of just the tag opens to nothing.
    if (ciphertext.size() < tagSize)
        detail::fail(Kind::rejected);
    // A failed open leaves the count where it was, as the standard has it.
    const auto sequence = sequence_;
    const auto nonce = nextNonce();
    SecretBytes out{ciphertext.size() - tagSize};
    try {
        aead_.open(nonce, ciphertext, aad, out.span());
    } catch (...) {
        // A damaged message thus uses up no nonce, and the genuine one in its place still opens.
        sequence_ = sequence;
        throw;
    }
    return out;
}

Hpke::Sender Hpke::setupAuthSender(QByteArrayView recipient, const X25519::PrivateKey& sender, QByteArrayView info)
{
    return setupAuthSender(recipient, sender, info, X25519::PrivateKey::generate());
}

// The same ephemeral key with the same other inputs gives the same key and nonces, so it must
// serve one setup only.
Hpke::Sender Hpke::setupAuthSender(QByteArrayView recipient, const X25519::PrivateKey& sender, QByteArrayView info,
                                   const X25519::PrivateKey& ephemeral)
{
    if (recipient.size() != X25519::keySize)
        detail::fail(Kind::badKey);
    const auto encapsulated = ephemeral.publicKey();
    const auto dh = concat(ephemeral.sharedSecret(recipient), sender.sharedSecret(recipient));
    const auto shared = extractAndExpand(dh.view(), kemContext(encapsulated, recipient, sender.publicKey()));
    return Sender{encapsulated, keySchedule(shared, info)};
}

Hpke::Context Hpke::setupAuthRecipient(QByteArrayView encapsulated, const X25519::PrivateKey& recipient,
                                       QByteArrayView sender, QByteArrayView info)
{
    if (encapsulated.size() != encapsulatedSize || sender.size() != X25519::keySize)
        detail::fail(Kind::badKey);
    // Matches the sender's two agreements in the same order, the ephemeral one first; swapped, the
    // sides would derive different keys.
    const auto dh = concat(recipient.sharedSecret(encapsulated), recipient.sharedSecret(sender));
    const auto shared = extractAndExpand(dh.view(), kemContext(encapsulated, recipient.publicKey(), sender));
    return keySchedule(shared, info);
}

Hpke::Sealed Hpke::sealAuth(QByteArrayView recipient, const X25519::PrivateKey& sender, QByteArrayView info,
                            QByteArrayView aad, QByteArrayView plaintext)
{
    // A fresh ephemeral key per call gives every message its own Context.
    auto [encapsulated, context] = setupAuthSender(recipient, sender, info);
    return Sealed{encapsulated, context.seal(aad, plaintext)};
}

SecretBytes Hpke::openAuth(QByteArrayView encapsulated, const X25519::PrivateKey& recipient, QByteArrayView sender,
                           QByteArrayView info, QByteArrayView aad, QByteArrayView ciphertext)
{
    return setupAuthRecipient(encapsulated, recipient, sender, info).open(aad, ciphertext);
}

} // namespace plivok
