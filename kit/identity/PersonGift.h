#pragma once

#include "base/Clock.h"
#include "kit/identity/DeviceCard.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>

namespace plivok {

/// Whether the cards someone hands over for one device all prove the same person.
class PersonGift {
public:
    /// False at the first card for `device` whose proof fails or proves another person than `person`;
    /// cards of other devices and cards without a proof are passed over.
    [[nodiscard]] static bool cardsAgree(std::span<const DeviceCard> cards, QByteArrayView device,
                                         QByteArrayView person, WallTime now, std::span<const QByteArray> keys);
};

} // namespace plivok
