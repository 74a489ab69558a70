/*
 * Makes share keys from stored bytes or from fresh random ones.
 */
#include "kit/relay/ShareKey.h"

#include "base/Random.h"

#include <algorithm>

namespace plivok {

std::optional<ShareKey> ShareKey::from(QByteArrayView bytes)
{
    // Must come before the copy, which reads 32 bytes whatever the view holds.
    if (bytes.size() != qsizetype(size))
        return std::nullopt;
    ShareKey key;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()), size, key.raw.begin());
    return key;
}

ShareKey ShareKey::random()
{
    return ShareKey{Random::array<size>()};
}

} // namespace plivok
