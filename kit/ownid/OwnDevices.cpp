#include "kit/ownid/OwnDevices.h"

#include "kit/identity/DeviceIdentity.h"

#include <limits>
#include <set>

namespace plivok::OwnDevices {

namespace {

QString shortID(const Key32& key)
{
    return DeviceIdentity::shortID(bytesOf(key));
}

std::int64_t seenAt(const Seen& seen, const Key32& key)
{
    const auto found = seen.find(shortID(key));
    return found == seen.end() ? 0 : found->second;
}

/// now − at, saturated: only a corrupted map holds times whose distance does not fit.
std::int64_t elapsed(std::int64_t now, std::int64_t at)
{
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(now, at, &difference))
        return at > now ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return difference;
}

} // namespace

Seen markSeen(Seen seen, const Key32& key, std::int64_t now)
{
    const QString id = shortID(key);
    const auto found = seen.find(id);
    // A time ahead of the clock stays: it is only renewed once the clock has moved a day past it.
    if (found != seen.end() && elapsed(now, found->second) < seenInterval)
        return seen;
    seen[id] = now;
    return seen;
}

std::optional<std::size_t> leastRecentlySeen(std::span<const PersonCard::Device> devices, const Key32& excluding,
                                             const Key32& also, const Seen& seen)
{
    std::optional<std::size_t> chosen;
    std::int64_t oldest = 0;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].pub == excluding || devices[i].pub == also)
            continue;
        const std::int64_t at = seenAt(seen, devices[i].pub);
        if (!chosen || at < oldest) {
            chosen = i;
            oldest = at;
        }
    }
    return chosen;
}

bool put(PersonCard& card, const PersonCard::Device& device, const Seen& seen, bool takeMain)
{
    for (auto& listed : card.devices) {
        if (listed.pub != device.pub)
            continue;
        if (listed == device)
            return false;
        listed = device;
        return true;
    }
    if (card.devices.size() >= PersonCard::maxDevices) {
        if (const auto evict = leastRecentlySeen(card.devices, card.main, device.pub, seen))
            card.devices.erase(card.devices.begin() + std::ptrdiff_t(*evict));
    }
    if (takeMain) {
        for (const auto& listed : card.devices) {
            if (listed.pub == card.main) {
                if (listed.kind == device.kind)
                    card.main = device.pub;
                break;
            }
        }
    }
    card.devices.push_back(device);
    return true;
}

bool removeStale(PersonCard& card, const Seen& seen, const Key32& keeping, std::int64_t now)
{
    const auto before = card.devices.size();
    std::erase_if(card.devices, [&](const PersonCard::Device& device) {
        if (device.pub == keeping || device.pub == card.main)
            return false;
        const auto found = seen.find(shortID(device.pub));
        return found != seen.end() && elapsed(now, found->second) > unseenLimit;
    });
    return card.devices.size() < before;
}

Seen pruneSeen(const Seen& seen, std::span<const PersonCard::Device> devices)
{
    std::set<QString> ids;
    for (const auto& device : devices)
        ids.insert(shortID(device.pub));
    Seen kept;
    for (const auto& [id, at] : seen)
        if (ids.contains(id))
            kept.emplace(id, at);
    return kept;
}

Seen mergeSeen(Seen into, const Seen& other)
{
    for (const auto& [id, at] : other) {
        auto [slot, added] = into.emplace(id, at);
        if (!added && slot->second < at)
            slot->second = at;
    }
    return into;
}

} // namespace plivok::OwnDevices
