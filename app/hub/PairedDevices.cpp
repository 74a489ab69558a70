/*
 * Keeps the list of paired devices and the entry being paired, and writes list changes to the
 * device book. Each list change is built on a copy, which goes through take when it must be saved
 * first, or through takeRemoval when it stands regardless. Both end by telling the listener, while
 * the pending entry lives in memory only and is never saved.
 */
#include "app/hub/PairedDevices.h"

namespace plivok {

const PairedDevice* PairedDevices::find(QStringView id) const
{
    for (const auto& device : list_)
        if (device.id == id)
            return &device;
    return nullptr;
}

std::vector<PairedDevice> PairedDevices::confirmed() const
{
    std::vector<PairedDevice> out;
    for (const auto& device : list_)
        if (device.confirmed)
            out.push_back(device);
    return out;
}

std::vector<DeviceCard> PairedDevices::confirmedCards() const
{
    std::vector<DeviceCard> out;
    for (const auto& device : list_)
        if (device.confirmed && device.card)
            out.push_back(*device.card);
    return out;
}

// Confirmed and legacy entries never go stale. For the rest the expiry is checked first, so even
// the pending entry goes stale once its time is up.
bool PairedDevices::isStale(const PairedDevice& device, WallTime now) const
{
    if (device.confirmed || device.isLegacy())
        return false;
    const auto now2001 = ReferenceTime::from(now);
    // An entry without an expiry counts as expiring now, so it is stale at once; an expiry equal
    // to now is stale too.
    if (device.expires.value_or(now2001) <= now2001)
        return true;
    if (pending_ && pending_->id == device.id)
        return false;
    // Neither pending nor expired: only an invited entry stays, and an absent viaInvite counts as
    // not invited.
    return device.viaInvite != true;
}

std::vector<QString> PairedDevices::pruneStale(WallTime now)
{
    std::vector<QString> stale;
    for (const auto& device : list_)
        if (isStale(device, now))
            stale.push_back(device.id);
    if (stale.empty())
        return stale;
    auto next = list_;
    std::erase_if(next, [&](const PairedDevice& device) { return std::ranges::find(stale, device.id) != stale.end(); });
    // Cleared directly instead of through setPending, so the listener is called once, from
    // takeRemoval, when list and pending entry already agree.
    if (pending_ && std::ranges::find(stale, pending_->id) != stale.end())
        pending_.reset();
    (void)takeRemoval(std::move(next));
    return stale;
}

bool PairedDevices::append(PairedDevice device)
{
    auto next = list_;
    next.push_back(std::move(device));
    return take(std::move(next));
}

void PairedDevices::setPending(std::optional<PairedDevice> device)
{
    if (pending_ == device)
        return;
    pending_ = std::move(device);
    if (changed)
        changed();
}

// An unknown id gives true with nothing saved, so true does not prove that an entry was confirmed.
bool PairedDevices::confirm(QStringView id, const QString& name, const QString& model)
{
    auto next = list_;
    for (auto& device : next)
        if (device.id == id) {
            device.name = name;
            device.model = model;
            device.confirmed = true;
            device.expires.reset();
            return take(std::move(next));
        }
    return true;
}

bool PairedDevices::remember(const DeviceCard& card, QStringView id)
{
    auto next = list_;
    bool touched = false;
    for (auto& device : next) {
        if (device.id == id) {
            if (device.card != card) {
                device.card = card;
                touched = true;
            }
        } else if (device.card && device.card->pub == card.pub) {
            // A card key belongs to one entry: if A holds key K and B now reports K, A loses its
            // card in the same save.
            device.card.reset();
            touched = true;
        }
    }
    return !touched || take(std::move(next));
}

bool PairedDevices::reset(QStringView id)
{
    auto next = list_;
    for (auto& device : next)
        if (device.id == id) {
            device.confirmed = false;
            device.name = QStringLiteral("iPhone");
            device.card.reset();
            return takeRemoval(std::move(next));
        }
    return true;
}

bool PairedDevices::remove(QStringView id)
{
    auto next = list_;
    if (std::erase_if(next, [&](const PairedDevice& device) { return device.id == id; }) == 0)
        return true;
    return takeRemoval(std::move(next));
}

bool PairedDevices::take(std::vector<PairedDevice> next)
{
    // The book comes first: a failed save leaves list, retry and listener untouched. A successful
    // one writes the whole list, including any removal still waiting, so the retry can stop.
    if (!book_.save(next))
        return false;
    list_ = std::move(next);
    unsaved_ = false;
    retry_.cancel();
    announce();
    return true;
}

bool PairedDevices::takeRemoval(std::vector<PairedDevice> next)
{
    if (take(next))
        return true;
    // take was given a copy, so next is still intact here for the list.
    list_ = std::move(next);
    unsaved_ = true;
    // A timer already running is kept. It saves the list as it stands when it fires, so one timer
    // covers several failed removals.
    if (!retry_.pending())
        retry_ = clock_.every(std::chrono::duration_cast<Duration>(retryEvery), [this] {
            if (book_.save(list_)) {
                unsaved_ = false;
                retry_.cancel();
            }
        });
    announce();
    return false;
}

void PairedDevices::announce()
{
    if (changed)
        changed();
}

} // namespace plivok
