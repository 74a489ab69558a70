#pragma once

#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "platform/SharedStore.h"

#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// The device cards of the owner's devices, one entry each in the store the owner's devices share, so
/// that every device reads its siblings' cards without asking the network. Only cards that can receive
/// are kept; an entry that is too long, does not read or sits under another card's id is never given out.
class OwnCardShelf {
public:
    static constexpr auto prefix = "urzadzenie.";
    static constexpr qsizetype maxEntry = 4096;

    /// `store` must outlive the shelf.
    explicit OwnCardShelf(SharedStore& store) : store_(store) {}

    /// Writes only when the stored bytes differ, so an unchanged card costs no synchronisation. A card
    /// that cannot receive removes its entry instead. Throws the store's error when writing fails.
    void save(const DeviceCard& card) const;

    /// The stored cards of `devices` other than `excluding`, by id. Never fails: an unreadable store
    /// gives nothing, and each bad entry is passed over by itself.
    [[nodiscard]] std::vector<DeviceCard> cards(std::span<const Key32> devices,
                                                const std::optional<Key32>& excluding = std::nullopt) const;

    /// `current` with each card replaced by the first incoming card of its key, then the incoming cards
    /// of new keys in their order.
    [[nodiscard]] static std::vector<DeviceCard> merged(std::span<const DeviceCard> current,
                                                        std::span<const DeviceCard> incoming);

private:
    SharedStore& store_;
};

} // namespace plivok
