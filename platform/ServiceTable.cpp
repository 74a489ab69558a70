/*
 * Keeps what each path to a service last resolved to and tells the listener when the merged view
 * differs. seen() has to admit a path before resolved() or unresolved() has an effect on it. Those
 * two and lost() end in update(), which rebuilds the merged entry and compares it with the one
 * shown before.
 */
#include "platform/ServiceTable.h"

#include <algorithm>

namespace plivok {

ServiceTable::ServiceTable(Listener listener) : listener_(std::move(listener)) {}

bool ServiceTable::seen(const QByteArray& name, Path path)
{
    auto entry = entries_.find(name);
    if (entry == entries_.end()) {
        if (entries_.size() >= maxServices)
            return false;
        entry = entries_.try_emplace(name).first;
    }
    auto& paths = entry->second.paths;
    // A new name has no paths yet and cannot fail here, so a refusal leaves no empty entry behind.
    // A known path passes even at the limit and keeps its resolution.
    if (!paths.contains(path) && paths.size() >= maxPaths)
        return false;
    paths.try_emplace(path);
    return true;
}

void ServiceTable::resolved(const QByteArray& name, Path path, Resolution resolution)
{
    const auto entry = entries_.find(name);
    if (entry == entries_.end())
        return;
    const auto known = entry->second.paths.find(path);
    if (known == entry->second.paths.end())
        return;
    known->second = Known{std::move(resolution), ++clock_};
    update(name);
}

void ServiceTable::unresolved(const QByteArray& name, Path path)
{
    const auto entry = entries_.find(name);
    if (entry == entries_.end())
        return;
    if (const auto known = entry->second.paths.find(path); known != entry->second.paths.end()) {
        known->second = {};
        update(name);
    }
}

void ServiceTable::lost(const QByteArray& name, Path path)
{
    const auto entry = entries_.find(name);
    if (entry == entries_.end())
        return;
    entry->second.paths.erase(path);
    update(name);
}

void ServiceTable::clear()
{
    // Emptied before the listener hears of it, so a call back into the table finds nothing left.
    auto gone = std::exchange(entries_, {});
    for (auto& [name, entry] : gone)
        if (entry.shown)
            listener_(Change::removed, *entry.shown);
}

std::vector<FoundService> ServiceTable::services() const
{
    std::vector<FoundService> list;
    for (const auto& [name, entry] : entries_)
        if (entry.shown)
            list.push_back(*entry.shown);
    return list;
}

// Relies on the caller having found `name` already. With port 80 resolved first and 81 later on
// another path, the entry shows 81 and both addresses; losing the later path brings 80 back as a
// change.
void ServiceTable::update(const QByteArray& name)
{
    const auto found = entries_.find(name);
    auto& entry = found->second;

    std::optional<FoundService> merged;
    const Known* newest = nullptr;
    for (const auto& [path, known] : entry.paths) {
        if (!known.resolution)
            continue;
        if (!newest || known.when > newest->when)
            newest = &known;
        if (!merged)
            merged.emplace();
        merged->addresses.push_back(known.resolution->address);
    }
    if (merged) {
        merged->name = QString::fromUtf8(name);
        merged->host = newest->resolution->host;
        merged->port = newest->resolution->port;
        merged->txt = newest->resolution->txt;
        auto& addresses = merged->addresses;
        // Sorted and without repeats, so neither path order nor an address seen twice counts as a
        // change below.
        std::sort(addresses.begin(), addresses.end());
        addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    }

    auto before = std::move(entry.shown);
    entry.shown = merged;
    if (entry.paths.empty())
        entries_.erase(found);

    // Works on the local copies, since the entry may be erased by now.
    if (before && !merged)
        listener_(Change::removed, *before);
    else if (!before && merged)
        listener_(Change::added, *merged);
    else if (before && merged && *before != *merged)
        listener_(Change::changed, *merged);
}

} // namespace plivok
