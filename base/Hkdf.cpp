/*
 * Runs both halves of HKDF through one OpenSSL call that differs only in its mode. Extract
 * condenses input of any length to 32 bytes, expand stretches those to the length asked for, and
 * derive chains the two.
 */
#include "base/Hkdf.h"

#include "base/OpenSsl.h"

#include <openssl/core_names.h>

#include <array>

namespace plivok {

namespace {

SecretBytes run(int mode, QByteArrayView key, QByteArrayView salt, QByteArrayView info, qsizetype length)
{
    using namespace detail;
    // The library takes a missing salt as a failure, not as the default the standard gives it.
    static constexpr std::array<unsigned char, Hkdf::hashSize> zeros{};
    if (salt.empty())
        salt = QByteArrayView{zeros.data(), qsizetype(zeros.size())};

    Kdf kdf{made(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr))};
    KdfContext context{made(EVP_KDF_CTX_new(kdf.get()))};
    char digest[] = OSSL_DIGEST_NAME_SHA2_256;
    // These entries point at mode, digest and the views' bytes without copying them, so all must
    // stay alive until the derive call.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode),
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<unsigned char*>(bytesOf(key)),
                                          std::size_t(key.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(bytesOf(salt)),
                                          std::size_t(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<unsigned char*>(bytesOf(info)),
                                          std::size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    // The buffer's size is the length asked of the library; extracting needs exactly the hash
    // size.
    SecretBytes out{length};
    check(EVP_KDF_derive(context.get(), out.data(), std::size_t(out.size()), params));
    return out;
}

} // namespace

SecretBytes Hkdf::extract(QByteArrayView salt, QByteArrayView ikm)
{
    return run(EVP_KDF_HKDF_MODE_EXTRACT_ONLY, ikm, salt, {}, hashSize);
}

SecretBytes Hkdf::expand(QByteArrayView prk, QByteArrayView info, qsizetype length)
{
    if (prk.size() < hashSize)
        detail::fail(CryptoError::Kind::badKey);
    // HKDF counts its blocks in one byte, so 255 blocks of 32 bytes, 8160, is the most.
    if (length < 1 || length > maxLength)
        detail::fail(CryptoError::Kind::badInput);
    return run(EVP_KDF_HKDF_MODE_EXPAND_ONLY, prk, {}, info, length);
}

SecretBytes Hkdf::derive(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info, qsizetype length)
{
    // The temporary key lives until the whole expression ends, so its view holds through expand.
    return expand(extract(salt, ikm).view(), info, length);
}

} // namespace plivok
