/*
 * Fills buffers from OpenSSL's RAND_bytes; bytes() and secret() allocate first and then go through
 * fill().
 */
#include "base/Random.h"

#include "base/OpenSsl.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace plivok {

void Random::fill(std::span<std::uint8_t> out)
{
    while (!out.empty()) {
        // RAND_bytes takes its count as an int, so a longer span is filled in several parts.
        const auto part = std::min<std::size_t>(out.size(), INT_MAX);
        detail::check(RAND_bytes(out.data(), int(part)));
        out = out.subspan(part);
    }
}

QByteArray Random::bytes(qsizetype count)
{
    // A negative count gives an empty array.
    QByteArray out(std::max<qsizetype>(count, 0), Qt::Uninitialized);
    fill({reinterpret_cast<std::uint8_t*>(out.data()), std::size_t(out.size())});
    return out;
}

SecretBytes Random::secret(qsizetype count)
{
    SecretBytes out{count};
    fill(out.span());
    return out;
}

} // namespace plivok
