#pragma once

#include "app/hub/PairedDevices.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/PlivRequest.h"
#include "kit/link/PlivResponse.h"

#include <functional>

namespace plivok {

class RelaySide;

/// Whether to believe a request from a paired device, and the answers to the requests that change
/// what this computer knows of it: hello, sync and account. Every check runs before the first write,
/// so a refused request changes nothing but the log. Main thread.
class RequestTrust {
public:
    /// The pairing key of a device id, as the caller holds it in memory: nothing here waits for the
    /// keychain.
    using Keys = std::function<std::optional<QByteArray>(QStringView deviceID)>;

    RequestTrust(PairedDevices& devices, Clock& clock, Keys keys)
        : devices_(devices), clock_(clock), keys_(std::move(keys))
    {
    }

    /// Absent until the relay side exists; until then there is no device key to prove anything with.
    void setRelay(RelaySide* relay) { relay_ = relay; }

    /// The first request on a new key confirms the entry and names it; later ones rename it.
    [[nodiscard]] PlivResponse hello(const PlivRequest& request);
    /// Exchanges device cards, and may hand the phone a relay account and the owner's identity.
    Task<PlivResponse> sync(PlivRequest request);
    /// The phone hands this computer a relay account.
    Task<PlivResponse> account(PlivRequest request);
    /// True when the device may use coding sessions; logs its refusal.
    [[nodiscard]] bool checkSession(const PlivRequest& request) const;

    /// The device id a request speaks for.
    [[nodiscard]] static QString deviceID(const PlivRequest& request);

private:
    [[nodiscard]] std::optional<QByteArray> pairingKey(QStringView id) const;
    [[nodiscard]] std::optional<DeviceCard> phoneCard(const PlivRequest& request) const;

    PairedDevices& devices_;
    Clock& clock_;
    Keys keys_;
    RelaySide* relay_ = nullptr;
};

} // namespace plivok
