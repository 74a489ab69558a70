#pragma once

#include "capsules/AskNote.h"
#include "kit/parcels/ReceivedParcel.h"

#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace plivok {

/// A received parcel read as part of an ask: a request to this device, or the answer or refusal of one.
struct AskParcel {
    struct Answer {
        QString reply;
        friend bool operator==(const Answer&, const Answer&) = default;
    };
    struct Declined {
        QString reply;
        friend bool operator==(const Declined&, const Declined&) = default;
    };
    std::variant<AskNote, Answer, Declined> what;

    /// Nothing unless exactly one item is an ask file of at most 4,096 bytes that reads; a request
    /// counts only alone in its parcel.
    [[nodiscard]] static std::optional<AskParcel> read(std::span<const ReceivedParcel::Item> items);
    /// The items that are not ask files, in their order.
    [[nodiscard]] static std::vector<ReceivedParcel::Item> otherItems(std::span<const ReceivedParcel::Item> items);

    friend bool operator==(const AskParcel&, const AskParcel&) = default;
};

} // namespace plivok
