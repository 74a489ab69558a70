/*
 * Creates invitation keys, judges them by age and reads them back from storage. Both age tests
 * share one helper that first requires the same server and box, and they differ only in their
 * upper limit.
 */
#include "kit/identity/InviteKey.h"

#include "base/Base64Url.h"
#include "base/Random.h"
#include "kit/identity/CardJson.h"

#include <chrono>

namespace plivok {

namespace {

std::optional<double> ageOf(const InviteKey& key, const UrlText& server, const QString& box, WallTime now)
{
    if (key.server != server || key.box != box)
        return std::nullopt;
    return ReferenceTime::from(now).seconds - key.createdAt.seconds;
}

} // namespace

InviteKey InviteKey::make(UrlText server, QString box, WallTime now)
{
    return {Base64Url::encode(Random::bytes(32)), ReferenceTime::from(now), std::move(server), std::move(box)};
}

bool InviteKey::isUsable(const UrlText& server, const QString& box, WallTime now) const
{
    const auto age = ageOf(*this, server, box, now);
    // The limit is 2,592,000 − 604,800 = 1,987,200 seconds, inclusive. A negative age, as after
    // the clock was set back, fails too. A key 25 days old is no longer usable but still valid.
    return age && *age >= 0 && *age <= double(lifetime - margin);
}

bool InviteKey::isValid(const UrlText& server, const QString& box, WallTime now) const
{
    const auto age = ageOf(*this, server, box, now);
    return age && *age >= 0 && *age < double(lifetime);
}

QByteArray InviteKey::storedForm() const
{
    return Json::encode(*this);
}

std::optional<InviteKey> InviteKey::fromStored(QByteArrayView bytes)
{
    try {
        InviteKey key = Json::decode<InviteKey>(bytes);
        // Decoding alone does not apply these format checks, so they are made here.
        if (!CardJson::isStrict(key.post, 32) || !CardJson::isBox(key.box))
            return std::nullopt;
        return key;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace plivok
