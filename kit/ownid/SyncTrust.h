#pragma once

#include "base/Clock.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"

#include <QByteArray>

#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// What a device may take from data that reached it through the owner's synchronised stores: which
/// device cards, and whether the synchronised relay account. Reads and writes nothing.
namespace SyncTrust {

/// Exactly one of `accountAllowed` and `foreign` is set by `decide`.
struct Decision {
    std::vector<DeviceCard> cards;
    bool accountAllowed = false;
    /// Another person made the data: the caller warns or holds back.
    bool foreign = false;

    friend bool operator==(const Decision&, const Decision&) = default;
};

/// Keeps the first card of each key other than this device's own. The data are the owner's when the
/// account's person is this device's person, or when the account's own device proves it is; a card of
/// the account's device that proves anyone else, or fails its proof, makes the data foreign. Foreign
/// data keep only the account device's card, known devices and cards that prove this device's person.
[[nodiscard]] Decision decide(std::span<const DeviceCard> cards, const Key32& device,
                              const std::optional<Key32>& accountDevice, const std::optional<Key32>& accountPerson,
                              const std::optional<Key32>& person, std::span<const Key32> known, std::int64_t now,
                              std::span<const QByteArray> nameKeys);

} // namespace SyncTrust

} // namespace plivok
