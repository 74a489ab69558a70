#pragma once

#include "app/menu/MenuStation.h"

namespace plivok {

class Clipboard;
class Postbox;
class Station;

/// The menu's view of the running Station and Postbox. It joins their change calls, keeping whatever
/// was listening to them before, so it must be made after the others that listen and live as long as
/// both do.
class StationMenu final : public MenuStation {
public:
    /// `clipboard` is the one the Station writes arrivals to. Without a Postbox nothing comes over the
    /// internet and no agent is paired.
    StationMenu(Station& station, Clipboard& clipboard, Postbox* postbox = nullptr);

    [[nodiscard]] std::vector<Arrival> inbox() const override;
    [[nodiscard]] bool hasReceived() const override;
    [[nodiscard]] std::optional<QString> failure() const override;
    [[nodiscard]] std::optional<IncomingNow> incoming() const override;
    [[nodiscard]] std::vector<PairedDevice> pairedDevices() const override;
    [[nodiscard]] std::optional<PairedDevice> pendingDevice() const override;
    [[nodiscard]] std::vector<Agent> agents() const override;
    [[nodiscard]] std::optional<PairingLink> legacyPairingLink() override;
    [[nodiscard]] std::optional<PairingLink> pairingLink(const PairedDevice& device) const override;
    [[nodiscard]] bool copiesOnArrival() const override;
    [[nodiscard]] bool launchesAtLogin() const override;
    [[nodiscard]] bool receiving() const override;

    void retry() override;
    void setCopiesOnArrival(bool copies) override;
    void setLaunchAtLogin(bool on) override;
    void copy(const Arrival& arrival) override;
    void forget(const QUuid& id) override;
    void copyLink(const PairingLink& link) override;
    void beginPairing() override;
    void cancelPendingDevice() override;
    Task<bool> unpair(PairedDevice device) override;
    void disconnectAgent(const QString& id) override;
    Task<bool> renewLegacyCode() override;

private:
    void tell() const;

    Station& station_;
    Clipboard& clipboard_;
    Postbox* postbox_;
};

} // namespace plivok
