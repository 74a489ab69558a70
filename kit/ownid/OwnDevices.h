#pragma once

#include "kit/identity/KeyBytes.h"
#include "kit/identity/PersonCard.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace plivok {

/// The rules that keep the owner's own card short: each device says at most once a day that it is in
/// use, a card never grows past eight devices, and a device unseen for thirty days leaves it. The main
/// device and this device are never evicted. Nothing here stores anything.
namespace OwnDevices {

/// Short id of a device key to the second it was last seen.
using Seen = std::map<QString, std::int64_t>;

/// A device unseen for longer than this leaves the own card.
inline constexpr std::int64_t unseenLimit = 2'592'000;
/// A device renews its seen time at most this often.
inline constexpr std::int64_t seenInterval = 86'400;

/// Renews this device's entry when it is missing or a day old.
[[nodiscard]] Seen markSeen(Seen seen, const Key32& key, std::int64_t now);

/// The device to evict first: of those that are neither key, the one seen longest ago, never-seen first,
/// the earlier one on a tie. Nothing when no device may go.
[[nodiscard]] std::optional<std::size_t> leastRecentlySeen(std::span<const PersonCard::Device> devices,
                                                           const Key32& excluding, const Key32& also, const Seen& seen);

/// Puts the device on the card: in place when its key is listed, else appended after evicting one when
/// the card is full. With `takeMain`, a new device takes over as main from a main device of its kind.
/// True when the card changed.
bool put(PersonCard& card, const PersonCard::Device& device, const Seen& seen, bool takeMain);

/// Removes every device other than `keeping` and the main one that was last seen more than thirty days
/// before `now`; a device never seen stays. True when any went.
bool removeStale(PersonCard& card, const Seen& seen, const Key32& keeping, std::int64_t now);

/// Only the entries of devices on the card.
[[nodiscard]] Seen pruneSeen(const Seen& seen, std::span<const PersonCard::Device> devices);

/// The later of each device's two times.
[[nodiscard]] Seen mergeSeen(Seen into, const Seen& other);

} // namespace OwnDevices

} // namespace plivok
