/*
 * Hashes the key and encodes just the first 8 digest bytes as its id.
 */
#include "kit/identity/DeviceIdentity.h"

#include "base/Base64Url.h"
#include "base/Sha256.h"

namespace plivok {

QString DeviceIdentity::shortID(QByteArrayView publicKey)
{
    const auto digest = Sha256::hash(publicKey);
    return Base64Url::encode(std::span<const std::uint8_t>(digest.data(), 8));
}

} // namespace plivok
