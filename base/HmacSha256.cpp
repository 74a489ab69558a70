/*
 * Computes a code in one library call, and verifies by computing it afresh and comparing, so a
 * library failure throws instead of passing for a mismatch.
 */
#include "base/HmacSha256.h"

#include "base/ConstantTime.h"
#include "base/OpenSsl.h"

#include <openssl/hmac.h>

#include <climits>

namespace plivok {

HmacSha256::Code HmacSha256::code(QByteArrayView key, QByteArrayView message)
{
    // HMAC takes the key length as an int, which a longer key would overflow.
    if (key.size() > INT_MAX)
        detail::fail(CryptoError::Kind::badKey);
    Code out;
    unsigned length = 0;
    if (!HMAC(EVP_sha256(), detail::bytesOf(key), int(key.size()), detail::bytesOf(message),
              std::size_t(message.size()), out.data(), &length)
        || length != out.size())
        detail::fail();
    return out;
}

bool HmacSha256::verify(QByteArrayView key, QByteArrayView message, QByteArrayView code)
{
    return code.size() == size && ConstantTime::equal(HmacSha256::code(key, message), code);
}

} // namespace plivok
