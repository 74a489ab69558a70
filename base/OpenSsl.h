#pragma once

// The library's own calls, for the cryptography sources only: handles that free themselves and the
// one way a failure leaves them.

#include "base/CryptoError.h"
#include "base/PkeyHandle.h"
#include "base/SecretBytes.h"

#include <QByteArrayView>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <cstdint>
#include <memory>
#include <span>

namespace plivok::detail {

template <class T, void (*free)(T*)>
struct Free {
    void operator()(T* object) const noexcept { free(object); }
};
template <class T, void (*free)(T*)>
using Handle = std::unique_ptr<T, Free<T, free>>;

using MdContext = Handle<EVP_MD_CTX, EVP_MD_CTX_free>;
using CipherContext = Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
using PkeyContext = Handle<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using Kdf = Handle<EVP_KDF, EVP_KDF_free>;
using KdfContext = Handle<EVP_KDF_CTX, EVP_KDF_CTX_free>;
using Bignum = Handle<BIGNUM, BN_clear_free>;
using BignumContext = Handle<BN_CTX, BN_CTX_free>;
using EcGroup = Handle<EC_GROUP, EC_GROUP_free>;
using EcPoint = Handle<EC_POINT, EC_POINT_free>;

/// Drops what the library queued about the failure, so that no later caller reads it as its own, and
/// throws.
[[noreturn]] void fail(CryptoError::Kind kind = CryptoError::Kind::library);

/// The library reports success as 1 (and some calls as any positive number).
inline void check(int result, CryptoError::Kind kind = CryptoError::Kind::library)
{
    if (result <= 0)
        fail(kind);
}

template <class T>
T* made(T* object)
{
    if (!object)
        fail();
    return object;
}

/// A pointer the library accepts even for no bytes: some of its calls take a null pointer with length
/// zero as "not given" and refuse it.
inline const unsigned char* bytesOf(QByteArrayView bytes)
{
    static const unsigned char none = 0;
    return bytes.empty() ? &none : reinterpret_cast<const unsigned char*>(bytes.data());
}

inline unsigned char* bytesOf(std::uint8_t* bytes)
{
    return reinterpret_cast<unsigned char*>(bytes);
}

/// The raw private part of a key whose raw form is exactly `size` bytes.
[[nodiscard]] SecretBytes rawPrivateKey(const evp_pkey_st* key, qsizetype size);
/// Fills `out` with the raw public part of a key whose raw form is exactly that long.
void rawPublicKey(const evp_pkey_st* key, std::span<std::uint8_t> out);

} // namespace plivok::detail
