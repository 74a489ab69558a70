/*
 * Derives from one shared seed the values that both sides of a pairing must compute alike. Each
 * derivation first decodes the seed through seedBytes and gives nothing when that fails. Results
 * other than the emoji leave as base64url text.
 */
#include "agents/AgentKeys.h"

#include "base/Base64Url.h"
#include "base/Hkdf.h"
#include "base/HmacSha256.h"
#include "base/Random.h"
#include "base/Sha256.h"
#include "kit/relay/PendingClaim.h"

namespace plivok {

namespace {

// The length is written out so that the closing zero byte counts: 15 characters plus one make 16.
constexpr QByteArrayView agentLabel{"plivok v1 agent\0", 16};
constexpr QByteArrayView deviceLabel{"plivok v1 agent device\0", 23};

std::optional<QByteArray> seedBytes(QStringView seed)
{
    return Base64Url::decode(seed, 32);
}

} // namespace

QString AgentKeys::newSeed()
{
    return Base64Url::encode(Random::secret(32).view());
}

std::optional<QString> AgentKeys::post(QStringView seed, QStringView box)
{
    const auto key = seedBytes(seed);
    if (!key)
        return std::nullopt;
    const QByteArray info = agentLabel.toByteArray() + box.toUtf8();
    return Base64Url::encode(Hkdf::derive(*key, {}, info, 32).view());
}

std::optional<QString> AgentKeys::deviceProof(QStringView seed, QByteArrayView pub)
{
    const auto key = seedBytes(seed);
    if (!key || pub.size() != 32)
        return std::nullopt;
    const QByteArray message = deviceLabel.toByteArray() + pub.toByteArray();
    const HmacSha256::Code code = HmacSha256::code(*key, message);
    return Base64Url::encode(std::span<const std::uint8_t>(code));
}

std::optional<QStringList> AgentKeys::emoji(QByteArrayView agentPub, QByteArrayView devicePub, QStringView seed)
{
    const auto key = seedBytes(seed);
    if (!key)
        return std::nullopt;
    Sha256 hash;
    // The order is part of the result, so both sides must feed the agent's key before the
    // device's.
    hash.add(agentLabel).add(agentPub).add(devicePub).add(*key);
    const auto digest = hash.finish();
    // The later shifts keep the higher bits: digest bytes 1, 2, 3 make n 66051, and emojiAt gets
    // 0, 16, 1032 and 66051.
    const unsigned n = (unsigned(digest[0]) << 16) | (unsigned(digest[1]) << 8) | unsigned(digest[2]);
    return QStringList{PendingClaim::emojiAt(n >> 18), PendingClaim::emojiAt(n >> 12), PendingClaim::emojiAt(n >> 6),
                       PendingClaim::emojiAt(n)};
}

} // namespace plivok
