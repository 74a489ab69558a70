#pragma once

#include "base/Clock.h"
#include "kit/identity/DeviceCard.h"

#include <cstdint>
#include <exception>
#include <optional>

// What the side that dials a computer decides between attempts; this computer itself never dials.

namespace plivok {

/// The wait before the next attempt: 4, 8, 15, then 30 s for every later one.
[[nodiscard]] Duration dialPause(int attempt);

/// True for the discovery error that says the system refused access to the local network.
[[nodiscard]] bool isLocalNetworkDenied(std::int32_t discoveryError);

/// The card to send the item through the relay instead, after the local send failed with `error`:
/// only when the link could not be reached in time or at all, the caller does not skip the relay, and
/// the card can take parcels. A cancel or a refusal by the other end never goes round by the relay.
[[nodiscard]] std::optional<DeviceCard> relayFallbackCard(const std::exception_ptr& error, bool skip,
                                                          const std::optional<DeviceCard>& card);

} // namespace plivok
