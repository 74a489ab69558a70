/*
 * Reads and writes agent entries as JSON values under prefixed keys. The lists, the marking and
 * the purge all go through entries(), so they see the same skipping and order, and a mark is
 * written through save(), so the size limit holds for it too. Removal takes two steps:
 * markRemoved() dates the entry and purgeRemoved() deletes it later.
 */
#include "agents/AgentStore.h"

#include <algorithm>

namespace plivok {

const char* AgentStoreError::what() const noexcept
{
    return which_ == Case::tooLarge ? "agent entry too large" : "no such agent entry";
}

QString AgentStore::keyOf(const QString& id)
{
    return keyPrefix.toString() + id;
}

QByteArray AgentStore::encode(const AgentEntry& entry)
{
    return Json::encode(entry, Json::Options{.sortedKeys = true});
}

std::vector<AgentEntry> AgentStore::entries() const
{
    std::vector<QString> keys;
    try {
        keys = store_->keys(keyPrefix);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<AgentEntry> found;
    for (const QString& key : keys) {
        try {
            const auto bytes = store_->read(key);
            if (!bytes)
                continue;
            AgentEntry entry = Json::decode<AgentEntry>(*bytes);
            // Without this test an entry with id "b" found under "agent.a" would be listed, and a
            // later save or purge of it would touch "agent.b" instead.
            if (key != keyOf(entry.id))
                continue;
            found.push_back(std::move(entry));
        } catch (const std::exception&) {
            // An unreadable value stays where it is, for whichever device wrote it.
        }
    }
    std::ranges::sort(found, [](const AgentEntry& a, const AgentEntry& b) {
        // The id breaks ties, so entries with equal times keep a fixed order.
        if (a.at != b.at)
            return a.at < b.at;
        return a.id < b.id;
    });
    return found;
}

std::vector<AgentEntry> AgentStore::activeEntries() const
{
    auto list = entries();
    std::erase_if(list, [](const AgentEntry& entry) { return entry.removed.has_value(); });
    return list;
}

void AgentStore::save(const AgentEntry& entry) const
{
    const QByteArray bytes = encode(entry);
    if (bytes.size() > maxEntryBytes)
        throw AgentStoreError(AgentStoreError::Case::tooLarge);
    store_->write(bytes, keyOf(entry.id));
}

void AgentStore::markRemoved(const QString& id, WallTime at) const
{
    auto list = entries();
    const auto found = std::ranges::find(list, id, &AgentEntry::id);
    if (found == list.end())
        throw AgentStoreError(AgentStoreError::Case::missing);
    AgentEntry entry = *found;
    entry.removed = UnixTime::from(at);
    save(entry);
}

void AgentStore::purgeRemoved(WallTime now) const
{
    const double current = UnixTime::from(now).seconds;
    for (const AgentEntry& entry : entries()) {
        // Strictly more than the limit: removed at 1,000, an entry stays at 2,593,000 and goes at
        // 2,593,001.
        if (entry.removed && current - entry.removed->seconds > double(keepRemoved.count()))
            store_->remove(keyOf(entry.id));
    }
}

std::vector<AgentEntry> AgentStore::refreshedEntries(QByteArrayView sender, const std::vector<AgentEntry>& known) const
{
    const bool ours = std::ranges::any_of(known, [&](const AgentEntry& entry) { return bytesOf(entry.pub) == sender; });
    return ours ? activeEntries() : known;
}

} // namespace plivok
