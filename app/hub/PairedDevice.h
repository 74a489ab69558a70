#pragma once

#include "base/Json.h"
#include "base/ReferenceTime.h"
#include "kit/identity/DeviceCard.h"

#include <QString>

#include <optional>

namespace plivok {

/// A phone or tablet paired with this computer. Its pairing key is not here but in the secret store.
struct PairedDevice {
    /// The id of the phone paired through the computer's standing code; its key is "station".
    static constexpr QStringView legacyID = u"legacy";

    QString id;
    QString name;
    ReferenceTime added;
    bool confirmed = false;
    /// End of the pending period; absent once confirmed, and for the legacy device.
    std::optional<ReferenceTime> expires;
    /// The phone's device card, once a sync made this computer remember it.
    std::optional<DeviceCard> card;
    std::optional<bool> viaInvite;
    std::optional<QString> model;

    [[nodiscard]] bool isLegacy() const { return id == legacyID; }
    /// Whether to present it as a tablet.
    [[nodiscard]] bool isPad() const;

    static auto json()
    {
        using D = PairedDevice;
        return Json::fields(Json::field("id", &D::id), Json::field("name", &D::name), Json::field("added", &D::added),
                            Json::field("confirmed", &D::confirmed), Json::field("expires", &D::expires),
                            // A card that no longer reads costs the card, never the device.
                            Json::field("card", &D::card).lenient(std::nullopt),
                            Json::field("viaInvite", &D::viaInvite), Json::field("model", &D::model));
    }

    friend bool operator==(const PairedDevice&, const PairedDevice&) = default;
};

} // namespace plivok
