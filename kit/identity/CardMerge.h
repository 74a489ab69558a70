#pragma once

#include "kit/identity/PersonCard.h"

#include <optional>
#include <vector>

namespace plivok {

/// What changed between two versions of a person card, to replay on a card another device signed
/// meanwhile without losing either side's changes.
struct CardMerge {
    std::optional<QString> name;
    std::optional<Key32> main;
    /// Devices of the newer card that the older does not hold exactly so, in the newer card's order.
    std::vector<PersonCard::Device> upserted;
    /// Keys of the older card's devices that the newer card dropped, in the older card's order.
    std::vector<Key32> removed;

    CardMerge() = default;
    CardMerge(const PersonCard& old, const PersonCard& now);

    /// Replays the changes; the device `keeping` is never removed and takes over as main when the main
    /// device goes. True when the card changed.
    bool apply(PersonCard& card, const Key32& keeping) const;

    friend bool operator==(const CardMerge&, const CardMerge&) = default;
};

} // namespace plivok
