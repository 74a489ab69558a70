#pragma once

#include "app/hub/Postbox.h"
#include "kit/exchange/PeopleExchangeHost.h"

#include <functional>
#include <vector>

namespace plivok {

/// The Postbox as the card exchange reads it: its people store, this computer's card, mailbox keys,
/// account and sender, and the owner's person. The keychain is ready once it has answered the Postbox's
/// start and could be read. Main thread.
class PostboxPeople final : public PeopleExchangeHost {
public:
    using OwnCards = std::function<std::vector<DeviceCard>()>;

    /// `postbox` must outlive this; `ownCards` gives the cards of the owner's paired devices.
    PostboxPeople(Postbox& postbox, OwnCards ownCards);

    [[nodiscard]] Task<bool> keychainReady() override;
    [[nodiscard]] People people() const override;
    void updatePeople(const std::function<void(People&)>& change) override;
    [[nodiscard]] std::optional<DeviceCard> deviceCard() const override;
    [[nodiscard]] std::vector<DeviceCard> ownCards() const override;
    [[nodiscard]] std::optional<BoxKeys> keys() const override;
    [[nodiscard]] std::optional<UrlText> server() const override;
    [[nodiscard]] CardSender* cardSender() const override;
    void cardSent(const SentParcel& parcel) override;
    [[nodiscard]] std::optional<Key32> personKey() const override;
    [[nodiscard]] DeviceCard signedCard(const DeviceCard& card, bool fresh) const override;
    [[nodiscard]] std::vector<QByteArray> trustedKeys() const override;

private:
    Postbox& postbox_;
    OwnCards ownCards_;
};

} // namespace plivok
