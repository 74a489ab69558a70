/*
 * Declares the adapter that lets code holding a MenuStation read and steer a Station, a Clipboard
 * and, where there is one, a Postbox. The const queries answer from the present state, the other
 * calls act on it, and the ones returning Task finish later. Three subscriptions carry news in
 * from outside, each with its own payload.
 */
#pragma once

#include "app/hub/Postbox.h"
#include "app/menu/MenuStation.h"
#include "base/Listeners.h"

#include <functional>

namespace plivok {

// Held only by reference here, so a declaration is enough. Postbox needs its full header, because
// the nested Postbox::Field is named in a member's type.
class Clipboard;
class Station;

/// The menu's view of the running Station and Postbox, told of each of their changes while it lives.
class StationMenu final : public MenuStation {
public:
    /// `clipboard` is the one the Station writes arrivals to. Without a Postbox nothing comes over the
    /// internet and no agent is paired.
    StationMenu(Station& station, Clipboard& clipboard, Postbox* postbox = nullptr);
    ~StationMenu() override;
    StationMenu(const StationMenu&) = delete;
    StationMenu& operator=(const StationMenu&) = delete;

    [[nodiscard]] std::vector<Arrival> inbox() const override;
    [[nodiscard]] bool hasReceived() const override;
    [[nodiscard]] std::optional<QString> failure() const override;
    [[nodiscard]] std::optional<IncomingNow> incoming() const override;
    [[nodiscard]] std::vector<PairedDevice> pairedDevices() const override;
    [[nodiscard]] std::optional<PairedDevice> pendingDevice() const override;
    [[nodiscard]] std::vector<Agent> agents() const override;
    // Not const, unlike pairingLink() for a device, so it cannot be called through a const menu.
    [[nodiscard]] std::optional<PairingLink> legacyPairingLink() override;
    [[nodiscard]] std::optional<PairingLink> pairingLink(const PairedDevice& device) const override;
    [[nodiscard]] bool copiesOnArrival() const override;
    [[nodiscard]] bool receiving() const override;
    [[nodiscard]] Tab tab() const override;
    [[nodiscard]] std::vector<PlivSession> sessions() const override;
    [[nodiscard]] SessionRowState rowState(const PlivSession& session) const override;
    [[nodiscard]] int workingSessionCount() const override;
    Task<std::vector<CodeAgent>> installedAgents() override;

    void retry() override;
    void setCopiesOnArrival(bool copies) override;
    void copy(const Arrival& arrival) override;
    void forget(const QUuid& id) override;
    void copyLink(const PairingLink& link) override;
    void beginPairing() override;
    void cancelPendingDevice() override;
    // Takes the device by value, unlike the plain calls around it: a reference parameter could
    // dangle once a task is suspended.
    Task<bool> unpair(PairedDevice device) override;
    void disconnectAgent(const QString& id) override;
    Task<bool> renewLegacyCode() override;
    void setTab(Tab tab) override;
    void openSession(const PlivSession& session) override;
    void openSessionLink(const PlivSession& session) override;
    void forgetSession(const PlivSession& session) override;

private:
    void tell() const;

    Station& station_;
    Clipboard& clipboard_;
    // Not owned, and null when the menu runs without a Postbox, so each use needs a check first.
    Postbox* postbox_;
    // Says which field of the Postbox changed, while changes_ below carries no detail.
    Listeners<Postbox::Field>::Subscription postboxChanges_;
    Listeners<>::Subscription changes_;
    Listeners<const std::optional<IncomingNow>&>::Subscription incoming_;
};

} // namespace plivok
