#pragma once

#include <exception>

namespace plivok {

/// Why a cryptographic operation refused. Carries no detail that could depend on key material.
class CryptoError : public std::exception {
public:
    enum class Kind {
        badKey,     ///< a key of the wrong length, or bytes that are no usable key
        badInput,   ///< a nonce, length, count or ciphertext of a shape the operation cannot take
        rejected,   ///< authentication failed: the data was changed, or the key or context is another
        zeroSecret, ///< a key agreement with a peer key of small order, which gives no secret
        library,    ///< the library failed where it should not, random bytes included
    };

    explicit CryptoError(Kind kind) noexcept : kind_(kind) {}

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    Kind kind_;
};

} // namespace plivok
