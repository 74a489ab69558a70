/*
 * Remembers shares as two parallel lists, a hash and a time at the same index, with new entries
 * appended at the back. Lookups hash the id they are given and search linearly. Pruning happens on
 * insert and cuts both lists from the front by the same count, which keeps the pairs aligned.
 * Decoding restores that pairing before the value is used.
 */
#include "kit/people/DeliveredShares.h"

#include "base/Base64Url.h"
#include "base/Json.h"
#include "base/Sha256.h"
#include "kit/people/PeopleRules.h"

#include <algorithm>
#include <optional>

namespace plivok {

namespace {

struct Stored {
    std::vector<QString> hashes;
    std::optional<std::vector<std::int64_t>> times;

    static auto json()
    {
        return Json::fields(Json::field("hashes", &Stored::hashes), Json::field("times", &Stored::times));
    }
};

} // namespace

QString DeliveredShares::hash(QStringView share)
{
    const Sha256::Digest digest = Sha256::hash(share.toUtf8());
    return Base64Url::encode(std::span<const std::uint8_t>(digest).first(16));
}

bool DeliveredShares::contains(QStringView share) const
{
    return std::ranges::find(hashes, hash(share)) != hashes.end();
}

void DeliveredShares::insert(QStringView share, WallTime now)
{
    QString hashed = hash(share);
    // A repeat returns here, before any pruning, so it neither moves to the back nor gets a newer
    // time.
    if (std::ranges::find(hashes, hashed) != hashes.end())
        return;
    const std::int64_t time = PeopleRules::seconds(now);
    hashes.push_back(std::move(hashed));
    times.push_back(time);
    const std::size_t n = hashes.size();
    // The hard limit cuts regardless of age; age can then cut further. With 503 entries whose
    // first five are too old, the loop stops at cut = 3, because 3 + 500 is no longer below 503.
    std::size_t cut = n > hardLimit ? n - hardLimit : 0;
    // The oldest go from the front while they are too old; the newest never do.
    while (cut + limit < n && times[cut] < time - keepSeconds)
        ++cut;
    if (cut > 0) {
        hashes.erase(hashes.begin(), hashes.begin() + std::ptrdiff_t(cut));
        times.erase(times.begin(), times.begin() + std::ptrdiff_t(cut));
    }
}

QByteArray DeliveredShares::encode() const
{
    return Json::encode(Stored{hashes, times});
}

DeliveredShares DeliveredShares::decode(QByteArrayView json, WallTime now)
{
    Stored stored = Json::decode<Stored>(json);
    // The front holds the oldest hashes, so an oversized list loses those.
    if (stored.hashes.size() > hardLimit)
        stored.hashes.erase(stored.hashes.begin(), stored.hashes.end() - hardLimit);
    DeliveredShares shares;
    shares.hashes = std::move(stored.hashes);
    if (stored.times && stored.times->size() == shares.hashes.size())
        shares.times = std::move(*stored.times);
    else
        shares.times.assign(shares.hashes.size(), PeopleRules::seconds(now));
    return shares;
}

} // namespace plivok
