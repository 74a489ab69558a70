#pragma once

#include "kit/identity/DeviceCard.h"
#include "platform/TxtRecord.h"

#include <optional>
#include <vector>

namespace plivok {

/// A device card carried in a DNS-SD TXT record: "v" = "1" and the card's share link cut into
/// "c0", "c1", … of 200 bytes each. Everything read comes from a stranger on the network.
class NearbyCard {
public:
    static constexpr qsizetype pieceBytes = 200;
    static constexpr int maxPieces = 48;

    [[nodiscard]] static TxtRecord record(const DeviceCard& card);
    /// The card a record carries, when it is of this kind and the card can receive parcels. Pieces are
    /// read up to the first missing one, at most 48.
    [[nodiscard]] static std::optional<DeviceCard> card(const TxtRecord& record);
    /// One card per device key, in the order of first appearance, the last one seen kept; a key seen
    /// with two different mailboxes is left out altogether.
    [[nodiscard]] static std::vector<DeviceCard> unique(const std::vector<DeviceCard>& cards);
};

} // namespace plivok
