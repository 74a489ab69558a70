#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <span>

struct evp_cipher_ctx_st;

namespace plivok {

/// AES-256-GCM under one key, with 12-byte nonces and 16-byte tags. An object keeps the prepared key
/// for many messages and serves one thread at a time; objects share nothing, so bulk work on other
/// threads makes one each. The caller sees to it that a nonce never repeats under a key.
class AesGcm {
public:
    static constexpr qsizetype keySize = 32;
    static constexpr qsizetype nonceSize = 12;
    static constexpr qsizetype tagSize = 16;

    /// CryptoError badKey unless the key is 32 bytes.
    explicit AesGcm(QByteArrayView key);
    AesGcm(AesGcm&&) noexcept;
    AesGcm& operator=(AesGcm&&) noexcept;
    ~AesGcm();

    /// The ciphertext, as long as the plaintext, followed by the tag.
    [[nodiscard]] QByteArray seal(QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad = {});
    /// The plaintext of ciphertext-and-tag; CryptoError rejected when anything was changed.
    [[nodiscard]] QByteArray open(QByteArrayView nonce, QByteArrayView sealed, QByteArrayView aad = {});

    /// As above, into `out`, which must be exactly plaintext + 16 bytes long.
    void seal(QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad, std::span<std::uint8_t> out);
    /// As above, into `out`, which must be exactly sealed − 16 bytes long. After a refusal `out` holds zeros.
    void open(QByteArrayView nonce, QByteArrayView sealed, QByteArrayView aad, std::span<std::uint8_t> out);

    /// The combined form: nonce, ciphertext, tag.
    [[nodiscard]] QByteArray sealCombined(QByteArrayView nonce, QByteArrayView plaintext, QByteArrayView aad = {});
    [[nodiscard]] QByteArray openCombined(QByteArrayView combined, QByteArrayView aad = {});

private:
    struct Free {
        void operator()(evp_cipher_ctx_st* context) const noexcept;
    };
    std::unique_ptr<evp_cipher_ctx_st, Free> context_;
};

} // namespace plivok
