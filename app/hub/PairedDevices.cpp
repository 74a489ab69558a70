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

bool PairedDevices::isStale(const PairedDevice& device, WallTime now) const
{
    if (device.confirmed || device.isLegacy())
        return false;
    const auto now2001 = ReferenceTime::from(now);
    if (device.expires.value_or(now2001) <= now2001)
        return true;
    if (pending_ && pending_->id == device.id)
        return false;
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
    std::erase_if(list_,
                  [&](const PairedDevice& device) { return std::ranges::find(stale, device.id) != stale.end(); });
    if (pending_ && std::ranges::find(stale, pending_->id) != stale.end())
        pending_.reset();
    save();
    return stale;
}

void PairedDevices::append(PairedDevice device)
{
    list_.push_back(std::move(device));
    save();
}

void PairedDevices::setPending(std::optional<PairedDevice> device)
{
    if (pending_ == device)
        return;
    pending_ = std::move(device);
    if (changed)
        changed();
}

void PairedDevices::confirm(QStringView id, const QString& name, const QString& model)
{
    for (auto& device : list_)
        if (device.id == id) {
            device.name = name;
            device.model = model;
            device.confirmed = true;
            device.expires.reset();
            save();
            return;
        }
}

void PairedDevices::remember(const DeviceCard& card, QStringView id)
{
    bool touched = false;
    for (auto& device : list_) {
        if (device.id == id) {
            if (device.card != card) {
                device.card = card;
                touched = true;
            }
        } else if (device.card && device.card->pub == card.pub) {
            device.card.reset();
            touched = true;
        }
    }
    if (touched)
        save();
}

void PairedDevices::reset(QStringView id)
{
    for (auto& device : list_)
        if (device.id == id) {
            device.confirmed = false;
            device.name = QStringLiteral("iPhone");
            device.card.reset();
            save();
            return;
        }
}

void PairedDevices::remove(QStringView id)
{
    if (std::erase_if(list_, [&](const PairedDevice& device) { return device.id == id; }) > 0)
        save();
}

void PairedDevices::save()
{
    book_.save(list_);
    if (changed)
        changed();
}

} // namespace plivok
