#pragma once

#include "kit/identity/KeyBytes.h"
#include "kit/identity/PersonCard.h"
#include "kit/identity/SignedPersonCard.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

/// Who a device belongs to, as far as its sender proof showed it.
struct ProvenPerson {
    Key32 person{};
    std::int64_t born = 0;
    /// The full form's signed card, and the card as it verified.
    std::optional<SignedPersonCard> signedCard;
    std::optional<PersonCard> card;
    /// Only when the directory's name proof held.
    std::optional<QString> handle;
    /// Only when a move from that key verified.
    std::optional<Key32> movedFrom;

    friend bool operator==(const ProvenPerson&, const ProvenPerson&) = default;
};

} // namespace plivok
