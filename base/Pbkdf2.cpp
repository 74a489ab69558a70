/*
 * Derives a key by handing the digest name, password, salt and round count to OpenSSL's PBKDF2 in
 * one parameter array, and returns it in a SecretBytes of the requested length.
 */
#include "base/Pbkdf2.h"

#include "base/OpenSsl.h"

#include <openssl/core_names.h>

namespace plivok {

SecretBytes Pbkdf2::sha256(QByteArrayView password, QByteArrayView salt, std::uint32_t iterations, qsizetype length)
{
    using namespace detail;
    if (iterations < 1 || length < 1)
        fail(CryptoError::Kind::badInput);
    Kdf kdf{made(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr))};
    KdfContext context{made(EVP_KDF_CTX_new(kdf.get()))};
    char digest[] = OSSL_DIGEST_NAME_SHA2_256;
    std::uint64_t rounds = iterations;
    // Without this the library refuses short salts, few rounds and short keys, which the standard allows
    // and stored settings may hold.
    int standardBounds = 1;
    // The entries point at the locals above and at the caller's buffers without copying, so all of
    // them must stay alive until EVP_KDF_derive returns. The casts only fit the constructors'
    // signatures, as these values are inputs. A size of 0 for the digest means its length is taken
    // from the terminator.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<unsigned char*>(bytesOf(password)),
                                          std::size_t(password.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(bytesOf(salt)),
                                          std::size_t(salt.size())),
        OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &rounds),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &standardBounds),
        OSSL_PARAM_construct_end(),
    };
    SecretBytes out{length};
    check(EVP_KDF_derive(context.get(), out.data(), std::size_t(out.size()), params));
    return out;
}

} // namespace plivok
