/*
 * Holds the shared failure path for OpenSSL calls and copies raw key parts out, refusing any key
 * whose length differs from the one expected.
 */
#include "base/OpenSsl.h"

#include <openssl/err.h>

namespace plivok::detail {

void PkeyFree::operator()(evp_pkey_st* key) const noexcept
{
    EVP_PKEY_free(key);
}

void fail(CryptoError::Kind kind)
{
    ERR_clear_error();
    throw CryptoError{kind};
}

SecretBytes rawPrivateKey(const evp_pkey_st* key, qsizetype size)
{
    SecretBytes out{size};
    // Goes in as the room available and comes back as the bytes written.
    std::size_t length = std::size_t(size);
    check(EVP_PKEY_get_raw_private_key(key, out.data(), &length));
    if (length != std::size_t(size))
        fail();
    return out;
}

void rawPublicKey(const evp_pkey_st* key, std::span<std::uint8_t> out)
{
    std::size_t length = out.size();
    check(EVP_PKEY_get_raw_public_key(key, out.data(), &length));
    if (length != out.size())
        fail();
}

} // namespace plivok::detail
