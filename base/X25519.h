#pragma once

#include "base/PkeyHandle.h"
#include "base/SecretBytes.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace plivok {

/// X25519 key agreement (RFC 7748) with 32-byte raw keys.
class X25519 {
public:
    static constexpr qsizetype keySize = 32;
    using PublicKey = std::array<std::uint8_t, keySize>;

    /// A key-agreement key. Its secret is wiped when it goes; copies are made only on purpose.
    class PrivateKey {
    public:
        [[nodiscard]] static PrivateKey generate();
        /// Any 32 bytes make a key; CryptoError badKey for another length.
        [[nodiscard]] static PrivateKey fromRaw(QByteArrayView raw);

        PrivateKey(PrivateKey&&) noexcept = default;
        PrivateKey& operator=(PrivateKey&&) noexcept = default;
        PrivateKey(const PrivateKey&) = delete;
        PrivateKey& operator=(const PrivateKey&) = delete;
        ~PrivateKey() = default;

        [[nodiscard]] PrivateKey copy() const;
        [[nodiscard]] SecretBytes raw() const;
        [[nodiscard]] PublicKey publicKey() const;
        /// The 32-byte shared secret with the holder of `peer`. CryptoError badKey for a key that is not 32
        /// bytes; zeroSecret for a peer key of small order, whose agreement gives all zeros.
        [[nodiscard]] SecretBytes sharedSecret(QByteArrayView peer) const;

    private:
        explicit PrivateKey(detail::PkeyHandle key) : key_(std::move(key)) {}
        detail::PkeyHandle key_;
    };

    /// Every 32 bytes are a public key; keys of small order are refused only when agreed with.
    [[nodiscard]] static bool isValidPublicKey(QByteArrayView key) { return key.size() == keySize; }
};

} // namespace plivok
