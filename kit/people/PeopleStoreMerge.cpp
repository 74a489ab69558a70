/*
 * Brings the list in step with the contact items of the shared store, in two steps. The reading
 * step collects keys and bytes into a snapshot without touching any store object, so it can run on
 * another thread. The merging step compares that snapshot with the items last seen, takes in new
 * or changed contacts, applies tombstones, and drops contacts whose items vanished. What it leaves
 * in the seen items and the two maps is what the next save compares against.
 */
#include "base/Base64Url.h"
#include "kit/people/PeopleRules.h"
#include "kit/people/PeopleStore.h"

#include <algorithm>
#include <exception>

namespace plivok {

namespace {

constexpr QStringView itemPrefix{u"osoba."};

/// The person key an item key names: "osoba." and exactly 32 bytes in strict base64url. The own
/// person's items ("osoba.used" and the like) never pass.
std::optional<Key32> itemId(const QString& key)
{
    if (!key.startsWith(itemPrefix))
        return std::nullopt;
    const auto bytes = Base64Url::decode(QStringView(key).sliced(itemPrefix.size()), 32);
    if (!bytes)
        return std::nullopt;
    return key32(*bytes);
}

// A contact without a pin matches no key, so the merge never replaces or removes it.
bool pinnedTo(const Person& person, const Key32& id)
{
    return person.pin && person.pin->person == id;
}

/// Seconds from `then` to `now`; a difference past 64 bits saturates.
std::int64_t age(std::int64_t now, std::int64_t then)
{
    // With now = 1000 and then = 1300 the result is -300, so a tombstone dated ahead of this
    // device's clock still counts as recent.
    std::int64_t result = 0;
    if (__builtin_sub_overflow(now, then, &result))
        return then < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return result;
}

} // namespace

PeopleStore::Snapshot PeopleStore::read(const SharedStore* shared, const SecretStore& local)
{
    Snapshot snapshot;
    try {
        snapshot.blocked = readBlocked(shared, local);
    } catch (const std::exception&) {
    }
    if (!shared)
        return snapshot;
    try {
        snapshot.keys = shared->keys(itemPrefix);
    } catch (const std::exception&) {
        // Keys stay unset here, which differs from an empty list: an empty list would make every
        // item seen before look vanished and take its contact along.
        return snapshot;
    }
    for (const QString& key : *snapshot.keys) {
        if (!itemId(key))
            continue;
        try {
            snapshot.items[key] = shared->read(key);
        } catch (const std::exception&) {
            snapshot.unreadable.insert(key);
        }
    }
    return snapshot;
}

PeopleStore::Reloaded PeopleStore::mergeShared(bool applyingRemovals, const Snapshot& snapshot)
{
    // Without a listing nothing can be told about vanished items, so the list and the books stay
    // as they are.
    if (!shared_ || !snapshot.keys)
        return {};
    const std::vector<QString>& keys = *snapshot.keys;

    const std::int64_t now = seconds();
    // The seen items and the list are edited as copies and put in place at the end; the two maps
    // and the unreadable keys change directly.
    std::map<QString, Seen> seen = seen_.value_or(std::map<QString, Seen>{});
    std::vector<Person> list = people_.list;
    std::set<QString> present;
    std::vector<Person> arrivals;
    std::vector<Person> removals;
    unreadable_.clear();

    for (const QString& key : keys) {
        const std::optional<Key32> id = itemId(key);
        if (!id)
            continue;
        if (snapshot.unreadable.contains(key)) {
            // Counting the key as present keeps its contact from being dropped below as vanished.
            present.insert(key);
            unreadable_.insert(key);
            continue;
        }
        const auto read = snapshot.items.find(key);
        const std::optional<QByteArray> bytes = read != snapshot.items.end() ? read->second : std::nullopt;
        if (!bytes)
            continue;
        present.insert(key);
        const std::optional<Entry> entry = readEntry(*bytes, *id);
        if (!entry) {
            // The earlier seen entry stays, and a save leaves items with unreadable keys alone.
            unreadable_.insert(key);
            continue;
        }
        // Taken before the entry is overwritten, since the comparison below needs the old bytes.
        std::optional<QByteArray> previous;
        if (const auto before = seen.find(key); before != seen.end())
            previous = before->second.data;
        seen[key] = Seen{*bytes, *entry};

        if (!entry->removed) {
            // Unchanged bytes bring no news, so local edits made since the last reading are kept.
            if (previous == bytes)
                continue;
            const auto local = std::ranges::find_if(list, [&](const Person& person) { return pinnedTo(person, *id); });
            if (local != list.end()) {
                // This device holds a fuller record than the item it left there.
                if (const auto held = overflow_.find(key);
                    held != overflow_.end() && held->second == fingerprint(*bytes))
                    continue;
                *local = mergedPerson(*entry->person, *local);
            } else {
                arrivals.push_back(*entry->person);
            }
            overflow_.erase(key);
            continue;
        }

        // The tombstone is already among the seen items but not in the revoked map, so a save will
        // not write a live contact over it.
        if (!applyingRemovals)
            continue;
        const std::int64_t removed = *entry->removed;
        // An age of exactly 2592000 seconds still counts; at 2592001 the item is dropped and
        // removes nobody.
        if (age(now, removed) <= removedLifetime) {
            // A removal is applied once per time stamp, so a contact added again afterwards
            // survives the same tombstone.
            if (const auto applied = revoked_.find(key); applied != revoked_.end() && applied->second == removed)
                continue;
            revoked_[key] = removed;
            const auto first = std::ranges::find_if(list, [&](const Person& person) { return pinnedTo(person, *id); });
            if (first != list.end())
                removals.push_back(*first);
            std::erase_if(list, [&](const Person& person) { return pinnedTo(person, *id); });
        } else {
            dropItem(key);
            seen.erase(key);
        }
    }

    // Items that vanished: a contact last seen live goes with its item.
    for (auto item = seen.begin(); item != seen.end();) {
        if (present.contains(item->first)) {
            ++item;
            continue;
        }
        // A vanished tombstone is merely forgotten. A contact dropped here is not reported among
        // the removed ones.
        if (!item->second.entry.removed) {
            if (const auto id = itemId(item->first))
                std::erase_if(list, [&](const Person& person) { return pinnedTo(person, *id); });
        }
        item = seen.erase(item);
    }

    PeopleRules::stableSort(arrivals, arrivalOrder);
    list.insert(list.end(), arrivals.begin(), arrivals.end());

    Reloaded result;
    result.arrived = arrivals;
    // Checked against the final list, arrivals included: someone whose old key was removed while a
    // new item carries the same posts is not reported as removed.
    for (Person& person : removals)
        if (!isListed(person, list))
            result.removed.push_back(std::move(person));

    if (applyingRemovals) {
        std::erase_if(revoked_, [&](const auto& item) {
            const auto found = seen.find(item.first);
            return found == seen.end() || !found->second.entry.removed;
        });
    }
    // A fuller local record is only worth noting against a live item that is still there.
    std::erase_if(overflow_, [&](const auto& item) {
        const auto found = seen.find(item.first);
        return found == seen.end() || found->second.entry.removed || !found->second.entry.person;
    });

    // Set before the observer runs, so a save it starts works from the merged items.
    seen_ = std::move(seen);
    if (list != people_.list) {
        people_.list = std::move(list);
        if (onPeopleChanged)
            onPeopleChanged();
    }
    saveMaps();
    return result;
}

} // namespace plivok
