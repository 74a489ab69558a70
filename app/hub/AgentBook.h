#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/identity/AgentEntry.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/model/RelayAccount.h"
#include "kit/parcels/CardSender.h"
#include "kit/relay/BoxKeys.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace plivok {

class KeyringWorker;

/// The paired coding agents as the relay side needs them: the entries the owner's devices share, what
/// this computer knows of each agent's mailbox, and one exchange of cards with them. Plugged in by the
/// coding-agent feature; without it the relay side knows no agents. Main thread, except `activeEntries`,
/// `purgeRemoved` and `markRemoved`, which touch nothing but the shared store and so may be called on
/// the keyring's thread.
class AgentBook {
public:
    /// What one exchange works with. The sender must outlive the exchange; the keyring's queue is where
    /// the exchange reads and writes the agent entries, after the owner's own calls there.
    struct Exchange {
        DeviceIdentity identity;
        DeviceCard me;
        BoxKeys keys;
        RelayAccount account;
        CardSender* sender = nullptr;
        KeyringWorker* keyring = nullptr;
    };

    virtual ~AgentBook() = default;

    /// Entries without a removal date, in the store's order.
    [[nodiscard]] virtual std::vector<AgentEntry> activeEntries() = 0;
    /// Forgets entries removed more than thirty days before `now`.
    virtual void purgeRemoved(WallTime now) = 0;
    /// Throws when no entry has the id, or the store fails.
    virtual void markRemoved(const QString& id, WallTime at) = 0;
    /// Whether the agent's mailbox is known to be gone.
    [[nodiscard]] virtual bool boxGone(const QString& id) = 0;
    /// One exchange with the paired agents; how many were found gone because their mailbox is.
    virtual Task<std::size_t> exchange(Exchange with) = 0;
};

} // namespace plivok
