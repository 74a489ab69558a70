/*
 * Follows the listener's transfers in a map fed by take() and picks from it the one row to show.
 * Progress adds or updates an entry; completion or an end removes it. announce() can hold back one
 * arrival while transfers run, and take() later lets it go when the last one ends, or drops it
 * when space runs out.
 */
#include "app/hub/IncomingTransfers.h"

#include <chrono>
#include <utility>

namespace plivok {

namespace {

constexpr auto visibleAfter = std::chrono::milliseconds{400};

} // namespace

void IncomingTransfers::take(const ReceiveEvent& event)
{
    if (const auto* progress = std::get_if<ReceiveProgress>(&event)) {
        if (!progress->isComplete()) {
            if (auto found = transfers_.find(progress->transfer); found != transfers_.end()) {
                found->second.progress = *progress;
            } else {
                transfers_[progress->transfer] = Transfer{*progress, clock_.uptime(), false};
                // The lambda captures nothing and takes its values as parameters, because a
                // coroutine keeps parameters in its frame while captures would go with the
                // temporary lambda. scope_ is declared last and so destroyed first, while the map
                // is still there.
                scope_.spawn([](IncomingTransfers& self, QUuid id) -> Task<void> {
                    co_await self.clock_.sleep(visibleAfter);
                    // Looked up anew after the sleep: a quick transfer may have ended by now, and
                    // then there is nothing to show.
                    if (auto found = self.transfers_.find(id); found != self.transfers_.end())
                        found->second.visible = true;
                    self.notify();
                }(*this, progress->transfer));
            }
        } else {
            transfers_.erase(progress->transfer);
        }
    } else if (const auto* full = std::get_if<ReceiveNoSpace>(&event)) {
        unannounced_.reset();
        if (noSpace)
            noSpace(full->shortfall);
    } else if (const auto* ended = std::get_if<ReceiveEnded>(&event)) {
        transfers_.erase(ended->transfer);
        // A completed transfer has already left the map above, but a held arrival is let go only
        // here, on the end event.
        if (transfers_.empty() && unannounced_) {
            // Emptied before the callback runs, so an announce() made from inside it is not wiped
            // afterwards.
            const Arrival waiting = *std::exchange(unannounced_, std::nullopt);
            if (announced)
                announced(waiting);
        }
    }
    notify();
}

std::optional<IncomingNow> IncomingTransfers::row() const
{
    const Transfer* first = nullptr;
    for (const auto& [id, transfer] : transfers_)
        if (transfer.visible && (!first || transfer.started < first->started))
            first = &transfer;
    if (!first)
        return std::nullopt;
    return IncomingNow::of(first->progress);
}

void IncomingTransfers::announce(const Arrival& arrival, bool last)
{
    if (!last && !transfers_.empty()) {
        // Only the latest arrival is held; one already waiting is replaced, so a throw of several
        // items is announced once, by its last held arrival or by the final one.
        unannounced_ = arrival;
        return;
    }
    unannounced_.reset();
    if (announced)
        announced(arrival);
}

void IncomingTransfers::notify()
{
    if (changed)
        changed();
}

} // namespace plivok
