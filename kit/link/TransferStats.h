#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

/// What one served connection carried, for the log. Nothing decides anything from it.
struct TransferStats {
    /// The network interface that carried the connection.
    std::optional<QString> interface;
    /// The negotiated suite; nothing without TLS.
    std::optional<std::uint16_t> cipherSuite;
    /// The suite was the link's own, so items were read at all.
    bool accepted = false;
    /// Items taken and acknowledged; requests do not count.
    int items = 0;
    std::uint64_t bytes = 0;
    /// From the first item's length to the last ordinary item's acknowledgement.
    double seconds = 0;
    /// From the release of the last held item to its acknowledgement.
    std::optional<double> heldSeconds;

    friend bool operator==(const TransferStats&, const TransferStats&) = default;
};

} // namespace plivok
