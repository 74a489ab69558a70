#pragma once

#include "base/AesGcm.h"
#include "base/SecretBytes.h"
#include "base/X25519.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace plivok {

/// Hybrid public-key encryption (RFC 9180) in its authenticated mode, with one suite:
/// DHKEM(X25519, HKDF-SHA256), HKDF-SHA256 and AES-256-GCM. Only the holder of the recipient's private
/// key can open, and opening proves that the holder of the sender's private key sealed. Every failure
/// is a CryptoError: badKey for a key of the wrong length, zeroSecret for a key of small order,
/// rejected for a ciphertext that does not open.
class Hpke {
public:
    static constexpr qsizetype encapsulatedSize = 32;
    static constexpr qsizetype tagSize = AesGcm::tagSize;
    using Encapsulated = std::array<std::uint8_t, encapsulatedSize>;

    /// One side of an established context. Messages are numbered in order: the n-th seal is opened only
    /// by the n-th open.
    class Context {
    public:
        Context(Context&&) noexcept = default;
        Context& operator=(Context&&) noexcept = default;

        /// Ciphertext and tag.
        [[nodiscard]] QByteArray seal(QByteArrayView aad, QByteArrayView plaintext);
        [[nodiscard]] SecretBytes open(QByteArrayView aad, QByteArrayView ciphertext);

    private:
        friend class Hpke;
        Context(AesGcm aead, SecretBytes baseNonce) : aead_(std::move(aead)), baseNonce_(std::move(baseNonce)) {}
        std::array<std::uint8_t, AesGcm::nonceSize> nextNonce();

        AesGcm aead_;
        SecretBytes baseNonce_;
        std::uint64_t sequence_ = 0;
    };

    struct Sender {
        Encapsulated encapsulated;
        Context context;
    };

    struct Sealed {
        Encapsulated encapsulated;
        QByteArray ciphertext; ///< ciphertext and tag
    };

    [[nodiscard]] static Sender setupAuthSender(QByteArrayView recipient, const X25519::PrivateKey& sender,
                                                QByteArrayView info);
    /// With the ephemeral key given rather than drawn: for known answers only, since reusing one gives the
    /// same key and nonces to two messages.
    [[nodiscard]] static Sender setupAuthSender(QByteArrayView recipient, const X25519::PrivateKey& sender,
                                                QByteArrayView info, const X25519::PrivateKey& ephemeral);
    [[nodiscard]] static Context setupAuthRecipient(QByteArrayView encapsulated, const X25519::PrivateKey& recipient,
                                                    QByteArrayView sender, QByteArrayView info);

    /// A context's only message, sealed at once.
    [[nodiscard]] static Sealed sealAuth(QByteArrayView recipient, const X25519::PrivateKey& sender,
                                         QByteArrayView info, QByteArrayView aad, QByteArrayView plaintext);
    [[nodiscard]] static SecretBytes openAuth(QByteArrayView encapsulated, const X25519::PrivateKey& recipient,
                                              QByteArrayView sender, QByteArrayView info, QByteArrayView aad,
                                              QByteArrayView ciphertext);

private:
    static Context keySchedule(const SecretBytes& sharedSecret, QByteArrayView info);
};

} // namespace plivok
