/*
 * Checks a directory's signed statement that ties an @name to a person key. Verification tests the
 * sizes and the expiry first, then rebuilds the signed message and tries each configured key. The
 * decoded key list is passed in, and an empty list makes every proof fail.
 */
#include "kit/identity/NameProof.h"

#include "base/Base64Url.h"
#include "kit/identity/KeyBytes.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SigningLabel.h"

#include <chrono>
#include <limits>

namespace plivok {

std::vector<QByteArray> NameProof::trustedKeys(std::optional<QStringView> configuredKey)
{
    if (!configuredKey)
        return {};
    auto key = Base64Url::decode(*configuredKey, 32);
    if (!key)
        return {};
    return {std::move(*key)};
}

std::optional<std::int64_t> NameProof::expiry(QByteArrayView proof)
{
    if (proof.size() != size)
        return std::nullopt;
    const std::uint64_t value = readBigEndian(proof.first(8));
    // A larger value would turn negative in the cast and look long expired.
    if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return std::int64_t(value);
}

QByteArray NameProof::payload(QStringView handle, QByteArrayView person, QByteArrayView expiry)
{
    QByteArray bytes = handle.toUtf8();
    // The zero byte marks where the name ends, so bytes cannot shift between a name and the key
    // after it.
    bytes.append('\0');
    bytes.append(person);
    bytes.append(expiry);
    return bytes;
}

bool NameProof::verify(QByteArrayView proof, QStringView handle, QByteArrayView person,
                       std::span<const QByteArray> trustedKeys, WallTime now)
{
    if (person.size() != 32 || proof.size() != size)
        return false;
    const auto expires = expiry(proof);
    if (!expires)
        return false;
    // Whole seconds, cut toward zero, as every time in the protocol.
    const auto second = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // Strictly less, so a proof expiring at second 100 still passes at 100 and fails at 101.
    if (*expires < second)
        return false;
    // Uses the proof's own eight expiry bytes, which puts the expiry under the signature; the
    // other 64 bytes are that signature.
    const QByteArray message = payload(handle, person, proof.first(8));
    const QByteArrayView signature = proof.sliced(8);
    for (const QByteArray& key : trustedKeys)
        if (PersonIdentity::verify(signature, SigningLabel::name, message, key))
            return true;
    return false;
}

} // namespace plivok
