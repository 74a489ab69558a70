#include "app/shell/SharedAgentBook.h"

#include "agents/AgentExchange.h"
#include "kit/relay/BoxClient.h"
#include "platform/KeyringWorker.h"

#include <memory>

namespace plivok {

SharedAgentBook::SharedAgentBook(SharedStore& shared, const std::filesystem::path& support, HttpClient& http,
                                 Clock& clock, KeyringWorker& queue)
    : store_(shared), done_(support / "agents.json"), http_(http), clock_(clock), queue_(queue)
{
}

std::vector<AgentEntry> SharedAgentBook::activeEntries()
{
    return store_.activeEntries();
}

void SharedAgentBook::purgeRemoved(WallTime now)
{
    store_.purgeRemoved(now);
}

void SharedAgentBook::markRemoved(const QString& id, WallTime at)
{
    store_.markRemoved(id, at);
}

bool SharedAgentBook::boxGone(const QString& id)
{
    if (noting_.contains(id))
        return true;
    const auto records = done_.load();
    const auto found = records.find(id);
    return found != records.end() && found->second.isGone();
}

void SharedAgentBook::noteGone(const QString& id, const QString& box, WallTime at)
{
    ++noting_[id];
    scope_.spawn([](SharedAgentBook& self, QString id, QString box, WallTime at) -> Task<void> {
        co_await self.queue_.run([done = self.done_, id, box, at] { done.noteGone(id, box, at); });
        if (const auto found = self.noting_.find(id); found != self.noting_.end() && --found->second == 0)
            self.noting_.erase(found);
    }(*this, id, box, at));
}

Task<std::size_t> SharedAgentBook::exchange(Exchange with)
{
    // The client lives in this frame, so it outlasts the pass that borrows it.
    BoxClient client{with.account.server, http_, clock_};
    AgentExchange pass{{
        .identity = std::move(with.identity),
        .me = std::move(with.me),
        .keys = std::move(with.keys),
        .client = client,
        .sender = *with.sender,
        .store = store_,
        .done = done_,
        .queue = *with.keyring,
        .clients = [&http = http_, &clock = clock_](
                       const UrlText& server) { return std::make_shared<BoxClient>(server, http, clock); },
        .now = [&clock = clock_] { return clock.now(); },
        .sent = {},
    }};
    const auto gone = co_await pass.sync();
    co_return gone.size();
}

} // namespace plivok
