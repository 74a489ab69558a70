#pragma once

#include "app/hub/PairedDevices.h"
#include "app/hub/PairingDesk.h"
#include "app/hub/RequestTrust.h"
#include "app/hub/StationPorts.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/PlivRequest.h"
#include "kit/link/PlivResponse.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace plivok {

/// Answers the requests of paired phones by their action: the folders and coding tools on offer, a new
/// coding session or a hand-over, capsules, and a new device's enrolment through this computer's
/// invitation; trust, hello, sync and account go to RequestTrust. Every request gets a reply, refusals
/// with their reason. Main thread.
class RequestRouter {
public:
    struct Parts {
        RequestTrust& trust;
        PairedDevices& devices;
        PairingDesk& pairing;
        Clock& clock;
        QString macID;
        QString macName;
    };

    explicit RequestRouter(Parts parts);
    RequestRouter(const RequestRouter&) = delete;
    RequestRouter& operator=(const RequestRouter&) = delete;

    // Each may stay absent; the router then answers that it is not there. Each must outlive the router.
    void setAgents(AgentSessions* agents) { agents_ = agents; }
    void setCapsules(CapsuleKeeper* capsules) { capsules_ = capsules; }

    /// `caller` is the identity of the key the request's connection was opened with: capsules are
    /// answered only for a confirmed device's key, since their commands carry no proof of their own.
    Task<PlivResponse> handle(PlivRequest request, std::vector<std::filesystem::path> attachments, QByteArray caller);

    /// A device enrolled: the listener must start again with its key, keeping open connections.
    std::function<void()> restart;

private:
    Task<PlivResponse> enroll(PlivRequest request);
    [[nodiscard]] bool isConfirmedKey(QByteArrayView caller) const;

    RequestTrust& trust_;
    PairedDevices& devices_;
    PairingDesk& pairing_;
    Clock& clock_;
    QString macID_;
    QString macName_;
    AgentSessions* agents_ = nullptr;
    CapsuleKeeper* capsules_ = nullptr;
    Scope scope_;
};

} // namespace plivok
