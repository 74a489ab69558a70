/*
 * Keeps the waiting requests and the finished ids in step: each path that takes a request off the
 * shelf also closes its id, so merge() knows it when it comes again. The caller passes the time
 * in, and expired requests stay on the shelf until expire() or another change removes them. load()
 * and save() carry both lists as JSON.
 */
#include "capsules/AskShelf.h"

#include "base/PrivateFile.h"

#include <algorithm>

namespace plivok {

namespace {

// The predicate holds the id by reference, so the id must outlive the search.
auto byID(const QString& id)
{
    return [&id](const HangingAsk& ask) { return ask.note.id == id; };
}

} // namespace

AskShelf::Arrival AskShelf::merge(const HangingAsk& arriving, ReferenceTime now)
{
    // Tested before the deadline, so a repeat counts as a duplicate even when it is late, and
    // changes nothing.
    if (isClosed(arriving.note.id) || std::ranges::any_of(asks, byID(arriving.note.id)))
        return {Arrival::Case::duplicate, std::nullopt};
    // A late newcomer is closed though it never hung, so its next copy is a duplicate.
    if (arriving.isExpired(now)) {
        close(arriving.note.id);
        return {Arrival::Case::stale, std::nullopt};
    }
    const auto same = std::ranges::find(asks, arriving.from, &HangingAsk::from);
    if (same != asks.end()) {
        // Only a request known to be older than the shelved one gives way; without both times the newcomer wins.
        if (arriving.sent && same->sent && *arriving.sent < *same->sent) {
            // With the shelved one sent at 100, an arrival sent at 90 is closed here; one sent at
            // 100 or later replaces it.
            close(arriving.note.id);
            return {Arrival::Case::stale, std::nullopt};
        }
        // The swap keeps the place in the queue and the length of the list, so the limit needs no
        // check on this path.
        HangingAsk replaced = std::exchange(*same, arriving);
        close(replaced.note.id);
        return {Arrival::Case::replaced, std::move(replaced)};
    }
    asks.push_back(arriving);
    while (asks.size() > maxAsks) {
        // The id is copied first, because erasing destroys the request that holds it. A thirteenth
        // request pushes out the first.
        const QString pushedOut = asks.front().note.id;
        asks.erase(asks.begin());
        close(pushedOut);
    }
    return {Arrival::Case::hung, std::nullopt};
}

std::optional<HangingAsk> AskShelf::take(const QString& id)
{
    const auto found = std::ranges::find_if(asks, byID(id));
    if (found == asks.end())
        return std::nullopt;
    // Copied before the erase, which invalidates the iterator.
    HangingAsk taken = *found;
    asks.erase(found);
    close(id);
    return taken;
}

std::vector<HangingAsk> AskShelf::expire(ReferenceTime now)
{
    std::vector<HangingAsk> expired;
    std::vector<HangingAsk> kept;
    for (auto& ask : asks)
        (ask.isExpired(now) ? expired : kept).push_back(std::move(ask));
    asks = std::move(kept);
    for (const auto& ask : expired)
        close(ask.note.id);
    return expired;
}

void AskShelf::close(const QString& id)
{
    if (isClosed(id))
        return;
    closed.push_back(id);
    // At 201 ids the first one goes. An id forgotten here is no longer known, and its request
    // could hang again.
    if (closed.size() > maxClosed)
        closed.erase(closed.begin(), closed.end() - std::ptrdiff_t(maxClosed));
}

std::optional<HangingAsk> AskShelf::current(ReferenceTime now) const
{
    const auto found = std::ranges::find_if(asks, [now](const HangingAsk& ask) { return !ask.isExpired(now); });
    if (found == asks.end())
        return std::nullopt;
    return *found;
}

std::size_t AskShelf::waitingBehind(ReferenceTime now) const
{
    const auto waiting = std::ranges::count_if(asks, [now](const HangingAsk& ask) { return !ask.isExpired(now); });
    // Three waiting requests give 2; none gives 0 instead of wrapping below zero.
    return waiting > 0 ? std::size_t(waiting - 1) : 0;
}

std::optional<HangingAsk> AskShelf::ask(const QString& id) const
{
    const auto found = std::ranges::find_if(asks, byID(id));
    if (found == asks.end())
        return std::nullopt;
    return *found;
}

bool AskShelf::isClosed(const QString& id) const
{
    return std::ranges::find(closed, id) != closed.end();
}

std::optional<ReferenceTime> AskShelf::nextDeadline() const
{
    // The minimum of an empty range is undefined, so this check must come first.
    if (asks.empty())
        return std::nullopt;
    return std::ranges::min(asks, {}, &HangingAsk::deadline).deadline;
}

AskShelf AskShelf::load(const std::filesystem::path& file)
{
    const auto bytes = PrivateFile::read(file);
    if (!bytes)
        return {};
    try {
        return Json::decode<AskShelf>(*bytes);
    } catch (const JsonError&) {
        return {};
    }
}

void AskShelf::save(const std::filesystem::path& file) const
{
    try {
        PrivateFile::write(Json::encode(*this), file);
    } catch (const JsonError&) {
    } catch (const PrivateFileError&) {
    }
}

} // namespace plivok
