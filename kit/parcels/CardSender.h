#pragma once

#include "base/Task.h"
#include "kit/identity/DeviceCard.h"
#include "kit/parcels/SentParcel.h"

namespace plivok {

/// Sends one device card to another device, as a parcel of one file.
class CardSender {
public:
    virtual ~CardSender() = default;
    [[nodiscard]] virtual Task<SentParcel> send(DeviceCard card, DeviceCard to) = 0;
};

} // namespace plivok
