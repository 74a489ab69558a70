#pragma once

#include "app/menu/MenuStation.h"
#include "base/Listeners.h"

#include <functional>

namespace plivok {

class Clipboard;
class Station;

/// The menu's view of the running Station, told of each of its changes while it lives.
class StationMenu final : public MenuStation {
public:
    /// `clipboard` is the one the Station writes arrivals to; `receiving` tells whether the relay
    /// mailbox is read, and while it is not given nothing comes over the internet.
    StationMenu(Station& station, Clipboard& clipboard, std::function<bool()> receiving = {});

    [[nodiscard]] std::vector<Arrival> inbox() const override;
    [[nodiscard]] bool hasReceived() const override;
    [[nodiscard]] std::optional<QString> failure() const override;
    [[nodiscard]] std::optional<IncomingNow> incoming() const override;
    [[nodiscard]] std::vector<PairedDevice> pairedDevices() const override;
    [[nodiscard]] std::optional<PairedDevice> pendingDevice() const override;
    [[nodiscard]] std::optional<PairingLink> legacyPairingLink() override;
    [[nodiscard]] std::optional<PairingLink> pairingLink(const PairedDevice& device) const override;
    [[nodiscard]] bool copiesOnArrival() const override;
    [[nodiscard]] bool receiving() const override;

    void retry() override;
    void setCopiesOnArrival(bool copies) override;
    void copy(const Arrival& arrival) override;
    void forget(const QUuid& id) override;
    void copyLink(const PairingLink& link) override;
    void beginPairing() override;
    void cancelPendingDevice() override;
    Task<bool> unpair(PairedDevice device) override;
    Task<bool> renewLegacyCode() override;

private:
    void tell() const;

    Station& station_;
    Clipboard& clipboard_;
    std::function<bool()> receiving_;
    Listeners<>::Subscription changes_;
    Listeners<const std::optional<IncomingNow>&>::Subscription incoming_;
};

} // namespace plivok
