#pragma once

#include "agents/AgentDoneFile.h"
#include "agents/AgentStore.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/parcels/CardSender.h"
#include "kit/parcels/SentParcel.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/BoxKeys.h"
#include "platform/KeyringWorker.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// Keeps this device and the paired agents in step on the relay, one pass over all agent entries at a
/// time: every live agent is told this device's current mailbox (a contact poster and a card by
/// parcel), each agent's mailbox is looked up at most every six hours, an agent whose mailbox has been
/// missing for an hour while this device's own mailbox answers is marked removed, and what this device
/// keeps on the relay for a removed agent is taken away. A pass never fails: whatever goes wrong is
/// tried again by a later one. What it learns stays in the done file, read and written on the queue
/// where the agent entries are: a record that another writer changed while the pass ran keeps that
/// change.
class AgentExchange {
public:
    static constexpr std::chrono::seconds checkInterval{21'600};
    static constexpr std::chrono::seconds goneGrace{3'600};

    /// The relay client for an agent's own server, when it is not this device's.
    using Clients = std::function<std::shared_ptr<BoxClient>(const UrlText&)>;

    struct Parts {
        DeviceIdentity identity;
        DeviceCard me;
        BoxKeys keys;
        /// For this device's relay; it and the sender must outlive the exchange.
        BoxClient& client;
        CardSender& sender;
        AgentStore store;
        AgentDoneFile done;
        /// The one queue on which the agent entries and the done file are read and written, so that the
        /// exchange's writes and everyone else's come in one order, none runs on the calling thread, and
        /// none once the store is gone.
        KeyringWorker& queue;
        Clients clients;
        std::function<WallTime()> now;
        /// Told of every card handed to the relay; may be empty.
        std::function<void(const SentParcel&)> sent;
    };

    explicit AgentExchange(Parts parts) : parts_(std::move(parts)) {}

    /// One pass; the ids of the agents it marked removed, in the store's order.
    [[nodiscard]] Task<std::vector<QString>> sync();
    [[nodiscard]] bool isGone(const QString& agent) const;

    [[nodiscard]] Task<void> announce(AgentEntry entry, AgentDoneFile::Records& records);
    /// True when it marked the agent removed.
    [[nodiscard]] Task<bool> check(AgentEntry entry, AgentDoneFile::Records& records, std::optional<bool>& ownBox);
    [[nodiscard]] Task<void> cleanUp(AgentEntry entry, AgentDoneFile::Records& records);

private:
    [[nodiscard]] std::shared_ptr<BoxClient> clientFor(const UrlText& server) const;
    /// Writes what the pass changed over the file as it is now.
    static void keepChanges(const AgentDoneFile& done, const AgentDoneFile::Records& loaded,
                            const AgentDoneFile::Records& passed, const std::vector<AgentEntry>& entries);

    Parts parts_;
};

} // namespace plivok
