#pragma once

#include "base/PkeyHandle.h"
#include "base/SecretBytes.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace plivok {

/// NIST P-256: ECDSA with SHA-256 and ECDH. Public keys travel in the uncompressed X9.63 form (0x04, X,
/// Y: 65 bytes), signatures in the raw form (r, then s: 64 bytes), never DER.
class P256 {
public:
    static constexpr qsizetype privateKeySize = 32;
    static constexpr qsizetype publicKeySize = 65;
    static constexpr qsizetype signatureSize = 64;
    using PublicKey = std::array<std::uint8_t, publicKeySize>;
    using Signature = std::array<std::uint8_t, signatureSize>;

    /// A key for signing and for agreement. Its secret is wiped when it goes; copies are made only on purpose.
    class PrivateKey {
    public:
        [[nodiscard]] static PrivateKey generate();
        /// The big-endian 32-byte scalar, from 1 to the group order − 1; CryptoError badKey otherwise.
        [[nodiscard]] static PrivateKey fromRaw(QByteArrayView raw);

        PrivateKey(PrivateKey&&) noexcept = default;
        PrivateKey& operator=(PrivateKey&&) noexcept = default;
        PrivateKey(const PrivateKey&) = delete;
        PrivateKey& operator=(const PrivateKey&) = delete;
        ~PrivateKey() = default;

        [[nodiscard]] PrivateKey copy() const;
        [[nodiscard]] SecretBytes raw() const;
        [[nodiscard]] PublicKey publicKey() const;
        /// ECDSA over the SHA-256 digest of the message.
        [[nodiscard]] Signature sign(QByteArrayView message) const;
        /// The 32-byte X coordinate of the shared point; CryptoError badKey unless `peer` passes
        /// isValidPublicKey.
        [[nodiscard]] SecretBytes sharedSecret(QByteArrayView peer) const;

    private:
        explicit PrivateKey(detail::PkeyHandle key) : key_(std::move(key)) {}
        detail::PkeyHandle key_;
    };

    /// True only for 65 bytes that begin with 0x04 and name a point on the curve.
    [[nodiscard]] static bool isValidPublicKey(QByteArrayView key);
    /// True only for a valid key and a 64-byte raw signature that verifies over the message. Never throws.
    [[nodiscard]] static bool verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);
};

} // namespace plivok
