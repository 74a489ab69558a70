#pragma once

#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/parcels/CardSender.h"
#include "kit/parcels/SentParcel.h"
#include "kit/people/People.h"
#include "kit/relay/BoxKeys.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace plivok {

/// What the card exchange needs of the program around it. Every read gives the state at that moment,
/// and the exchange reads again after each of its waits. Main thread.
class PeopleExchangeHost {
public:
    virtual ~PeopleExchangeHost() = default;

    /// False when the stores behind the people list cannot be used now; a card is then not taken.
    [[nodiscard]] virtual Task<bool> keychainReady() = 0;
    [[nodiscard]] virtual People people() const = 0;
    /// Runs `change` on the stored list at once and saves it.
    virtual void updatePeople(const std::function<void(People&)>& change) = 0;
    /// This device's own card; nothing without a device identity.
    [[nodiscard]] virtual std::optional<DeviceCard> deviceCard() const = 0;
    /// The cards of the owner's other devices.
    [[nodiscard]] virtual std::vector<DeviceCard> ownCards() const = 0;
    [[nodiscard]] virtual std::optional<BoxKeys> keys() const = 0;
    /// The relay server of the stored account, also while the relay refuses it.
    [[nodiscard]] virtual std::optional<UrlText> server() const = 0;
    /// Null while this device cannot send parcels.
    [[nodiscard]] virtual CardSender* cardSender() const = 0;
    /// A card parcel reached the relay.
    virtual void cardSent(const SentParcel& parcel) = 0;
    /// The owner's person key; nothing before the owner's person exists.
    [[nodiscard]] virtual std::optional<Key32> personKey() const = 0;
    /// The own card with the owner's sender proof, its device statement signed anew when `fresh`; the
    /// card unchanged without an owner.
    [[nodiscard]] virtual DeviceCard signedCard(const DeviceCard& card, bool fresh) const = 0;
    /// The name-server keys under which @name proofs count now.
    [[nodiscard]] virtual std::vector<QByteArray> trustedKeys() const = 0;
};

} // namespace plivok
