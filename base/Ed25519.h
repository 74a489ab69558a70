#pragma once

#include "base/PkeyHandle.h"
#include "base/SecretBytes.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace plivok {

/// Ed25519 signatures (RFC 8032) with 32-byte raw keys and 64-byte signatures.
class Ed25519 {
public:
    static constexpr qsizetype keySize = 32;
    static constexpr qsizetype signatureSize = 64;
    using PublicKey = std::array<std::uint8_t, keySize>;
    using Signature = std::array<std::uint8_t, signatureSize>;

    /// A signing key. Its secret is wiped when it goes; copies are made only on purpose.
    class PrivateKey {
    public:
        [[nodiscard]] static PrivateKey generate();
        /// Any 32 bytes make a key; CryptoError badKey for another length.
        [[nodiscard]] static PrivateKey fromSeed(QByteArrayView seed);

        PrivateKey(PrivateKey&&) noexcept = default;
        PrivateKey& operator=(PrivateKey&&) noexcept = default;
        PrivateKey(const PrivateKey&) = delete;
        PrivateKey& operator=(const PrivateKey&) = delete;
        ~PrivateKey() = default;

        [[nodiscard]] PrivateKey copy() const;
        /// The 32-byte raw form, from which fromSeed makes the same key.
        [[nodiscard]] SecretBytes seed() const;
        [[nodiscard]] PublicKey publicKey() const;
        [[nodiscard]] Signature sign(QByteArrayView message) const;

    private:
        explicit PrivateKey(detail::PkeyHandle key) : key_(std::move(key)) {}
        detail::PkeyHandle key_;
    };

    /// True only for the canonical encoding of a point on the curve that is not of small order. The
    /// identity and the other points of order up to 8 are refused: under them a signature can verify
    /// over any message without anyone holding a private key.
    [[nodiscard]] static bool isValidPublicKey(QByteArrayView key);

    /// True only when the key passes isValidPublicKey, the signature is 64 bytes with a canonical S, and
    /// it verifies over the message. Never throws.
    [[nodiscard]] static bool verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);
};

} // namespace plivok
