/*
 * Compares two versions of a person card and replays the difference on a third. Devices are
 * matched by public key, while any other difference within a device makes it an upsert. Replay
 * runs removals, then upserts, then the main device, and that order matters.
 */
#include "kit/identity/CardMerge.h"

#include <algorithm>

namespace plivok {

namespace {

auto byKey(const Key32& pub)
{
    return [&pub](const PersonCard::Device& device) { return device.pub == pub; };
}

} // namespace

CardMerge::CardMerge(const PersonCard& old, const PersonCard& now)
{
    if (now.name != old.name)
        name = now.name;
    if (now.main != old.main)
        main = now.main;
    // Compares whole devices: one renamed under the same key lands here and not in removed.
    for (const auto& device : now.devices)
        if (std::find(old.devices.begin(), old.devices.end(), device) == old.devices.end())
            upserted.push_back(device);
    for (const auto& device : old.devices)
        if (std::none_of(now.devices.begin(), now.devices.end(), byKey(device.pub)))
            removed.push_back(device.pub);
}

bool CardMerge::apply(PersonCard& card, const Key32& keeping) const
{
    const PersonCard before = card;
    if (name)
        card.name = *name;
    for (const Key32& pub : removed) {
        if (pub == keeping)
            continue;
        const auto found = std::find_if(card.devices.begin(), card.devices.end(), byKey(pub));
        if (found == card.devices.end())
            continue;
        card.devices.erase(found);
        // Keeps main from naming a device that was just erased.
        if (card.main == pub)
            card.main = keeping;
    }
    for (const auto& device : upserted) {
        const auto found = std::find_if(card.devices.begin(), card.devices.end(), byKey(device.pub));
        if (found != card.devices.end())
            *found = device;
        else
            card.devices.push_back(device);
    }
    // Checked after the upserts, since the new main may have only just been added; a main the card
    // lacks is ignored.
    if (main && std::any_of(card.devices.begin(), card.devices.end(), byKey(*main)))
        card.main = *main;
    return card != before;
}

} // namespace plivok
