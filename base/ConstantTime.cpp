/*
 * Leaves early on length alone: unequal or empty views never reach CRYPTO_memcmp, which reads
 * every byte.
 */
#include "base/ConstantTime.h"

#include <openssl/crypto.h>

namespace plivok {

bool ConstantTime::equal(QByteArrayView a, QByteArrayView b) noexcept
{
    if (a.size() != b.size())
        return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), std::size_t(a.size())) == 0;
}

} // namespace plivok
