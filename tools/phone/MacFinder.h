#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/PairingLink.h"
#include "kit/link/Uplink.h"
#include "platform/FoundService.h"

#include <vector>

namespace plivok {

/// Finds, by DNS-SD, the listener a pairing link belongs to.
namespace MacFinder {

/// The advertisement names the Mac the link names. For a link that names none: the advertisement
/// carries the id of the link's own key, or, for a device's link, has the link's Mac name.
[[nodiscard]] bool matches(const FoundService& service, const PairingLink& link);
/// Every address of the service, link-local ones with their interface.
[[nodiscard]] std::vector<Uplink::Endpoint> endpoints(const FoundService& service);
/// The endpoints of the first matching service seen within `timeout`; none when there was none.
/// Throws std::runtime_error when browsing itself fails.
Task<std::vector<Uplink::Endpoint>> find(Clock& clock, PairingLink link, Duration timeout);

} // namespace MacFinder

} // namespace plivok
