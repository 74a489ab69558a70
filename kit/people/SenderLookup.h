#pragma once

#include "base/Clock.h"
#include "kit/identity/AgentEntry.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/ParcelFrom.h"
#include "kit/identity/SenderTrust.h"
#include "kit/people/People.h"

#include <optional>
#include <span>

namespace plivok {

/// What the receiving side asks about the device key that signed an arrival: how far to trust it and
/// how to name it. The owner's own devices come first, then paired agents still in use, then people.
class SenderLookup {
public:
    [[nodiscard]] static SenderTrust trust(const Key32& key, std::span<const DeviceCard> devices, const People& people,
                                           std::span<const AgentEntry> agents);
    /// Nothing for a sender nobody knows, and for one who has only asked to be added.
    [[nodiscard]] static std::optional<ParcelFrom> from(const Key32& key, std::span<const DeviceCard> devices,
                                                        const People& people, std::span<const AgentEntry> agents,
                                                        WallTime now);
};

} // namespace plivok
