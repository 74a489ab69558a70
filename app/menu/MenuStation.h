#pragma once

#include "app/hub/Arrival.h"
#include "app/hub/IncomingNow.h"
#include "app/hub/PairedDevice.h"
#include "app/hub/SessionBook.h"
#include "base/Task.h"
#include "kit/link/PairingLink.h"
#include "kit/model/CodeAgent.h"
#include "kit/model/PlivSession.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace plivok {

/// What the menu shows of the hub and asks of it. Main thread.
class MenuStation {
public:
    /// A coding agent paired over the relay.
    struct Agent {
        QString id;
        QString name;
        /// The agent has disconnected itself.
        bool gone = false;
        friend bool operator==(const Agent&, const Agent&) = default;
    };

    enum class Tab { sent, sessions };

    virtual ~MenuStation() = default;

    /// Newest first.
    [[nodiscard]] virtual std::vector<Arrival> inbox() const = 0;
    /// Whether anything ever arrived, also when the inbox has been emptied since.
    [[nodiscard]] virtual bool hasReceived() const = 0;
    /// Why the local listener does not listen; nothing while it listens or starts.
    [[nodiscard]] virtual std::optional<QString> failure() const = 0;
    [[nodiscard]] virtual std::optional<IncomingNow> incoming() const = 0;
    /// Confirmed devices, in the hub's order.
    [[nodiscard]] virtual std::vector<PairedDevice> pairedDevices() const = 0;
    /// A device added from the devices screen that has not connected yet.
    [[nodiscard]] virtual std::optional<PairedDevice> pendingDevice() const = 0;
    /// The paired coding agents still connected, in the order they were paired.
    [[nodiscard]] virtual std::vector<Agent> agents() const = 0;
    /// The standing code for the first phone; nothing while its key cannot be had.
    [[nodiscard]] virtual std::optional<PairingLink> legacyPairingLink() = 0;
    [[nodiscard]] virtual std::optional<PairingLink> pairingLink(const PairedDevice& device) const = 0;
    [[nodiscard]] virtual bool copiesOnArrival() const = 0;
    /// Things thrown over the internet land: this computer's relay mailbox is being read.
    [[nodiscard]] virtual bool receiving() const = 0;
    /// The tab of the main screen, kept from one start to the next.
    [[nodiscard]] virtual Tab tab() const = 0;

    /// The coding sessions started from the phone, newest first.
    [[nodiscard]] virtual std::vector<PlivSession> sessions() const = 0;
    [[nodiscard]] virtual SessionRowState rowState(const PlivSession& session) const = 0;
    /// Sessions not handed off whose run works now.
    [[nodiscard]] virtual int workingSessionCount() const = 0;
    /// The coding tools this computer has, looked for anew on each call, away from the main thread.
    virtual Task<std::vector<CodeAgent>> installedAgents() = 0;

    /// Starts the listener again after a failure.
    virtual void retry() = 0;
    virtual void setCopiesOnArrival(bool copies) = 0;
    /// Puts the arrival on the clipboard alone, and marks it as the one there.
    virtual void copy(const Arrival& arrival) = 0;
    /// Takes it off the list; its file stays where it is.
    virtual void forget(const QUuid& id) = 0;
    /// Puts the link on the clipboard, concealed from clipboard histories.
    virtual void copyLink(const PairingLink& link) = 0;
    virtual void beginPairing() = 0;
    virtual void cancelPendingDevice() = 0;
    /// Asks the owner first; false when the device could not be cut off, or its removal not yet saved.
    virtual Task<bool> unpair(PairedDevice device) = 0;
    /// At once: the owner has confirmed with a second click. It sends and takes nothing more.
    virtual void disconnectAgent(const QString& id) = 0;
    /// Asks the owner first, then replaces the standing code.
    virtual Task<bool> renewLegacyCode() = 0;
    virtual void setTab(Tab tab) = 0;
    /// In its desktop app: a Codex run by its thread, a Claude Code session handed over (asking first
    /// while it works).
    virtual void openSession(const PlivSession& session) = 0;
    /// The session's web page in the browser; nothing for a link that is no web address.
    virtual void openSessionLink(const PlivSession& session) = 0;
    /// Takes every record of its run off the list; the run itself is left alone.
    virtual void forgetSession(const PlivSession& session) = 0;

    /// Called after any value above may have changed.
    std::function<void()> changed;
};

} // namespace plivok
