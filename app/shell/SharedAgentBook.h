#pragma once

#include "agents/AgentDoneFile.h"
#include "agents/AgentStore.h"
#include "app/hub/AgentBook.h"

#include <filesystem>

namespace plivok {

class HttpClient;
class SharedStore;

/// The paired agents as every device of the owner shares them, with what this computer learned of
/// their mailboxes kept in "agents.json" of the data folder. The store, the client and the clock must
/// outlive it. Main thread.
class SharedAgentBook final : public AgentBook {
public:
    SharedAgentBook(SharedStore& shared, const std::filesystem::path& support, HttpClient& http, Clock& clock);

    [[nodiscard]] std::vector<AgentEntry> activeEntries() override;
    void purgeRemoved(WallTime now) override;
    void markRemoved(const QString& id, WallTime at) override;
    [[nodiscard]] bool boxGone(const QString& id) override;
    Task<std::size_t> exchange(Exchange with) override;

private:
    AgentStore store_;
    AgentDoneFile done_;
    HttpClient& http_;
    Clock& clock_;
};

} // namespace plivok
