#pragma once

#include "agents/AgentDoneFile.h"
#include "agents/AgentStore.h"
#include "app/hub/AgentBook.h"

#include <filesystem>
#include <map>

namespace plivok {

class HttpClient;
class SharedStore;

/// The paired agents as every device of the owner shares them, with what this computer learned of
/// their mailboxes kept in "agents.json" of the data folder. The file is written only on `queue`, the
/// keyring's queue that the exchanges are handed too, so its writers come in one order and none is on
/// this thread. The store, the client, the clock and the queue must outlive it. Main thread.
class SharedAgentBook final : public AgentBook {
public:
    SharedAgentBook(SharedStore& shared, const std::filesystem::path& support, HttpClient& http, Clock& clock,
                    KeyringWorker& queue);

    [[nodiscard]] std::vector<AgentEntry> activeEntries() override;
    void purgeRemoved(WallTime now) override;
    void markRemoved(const QString& id, WallTime at) override;
    [[nodiscard]] bool boxGone(const QString& id) override;
    /// A parcel for the agent found its mailbox gone, while this computer's mailbox is `box`. Counts as
    /// gone from now on, while it is still on its way to the file.
    void noteGone(const QString& id, const QString& box, WallTime at);
    Task<std::size_t> exchange(Exchange with) override;

private:
    AgentStore store_;
    AgentDoneFile done_;
    HttpClient& http_;
    Clock& clock_;
    KeyringWorker& queue_;
    /// Agents whose gone mailbox is queued for the file, with how many times.
    std::map<QString, int> noting_;
    Scope scope_; // last, so that its tasks go before what they use
};

} // namespace plivok
