/*
 * Holds the people list in memory, loads it from the file, merges it with an optional shared
 * store, and keeps a capped list of prints of rejected keys. open reads the sources first, and the
 * constructor then applies them in a fixed order. change edits the list, notifies and then saves.
 * Rejected keys are merged into the stored list, either at once or through the writes worker, and
 * wait in unsent_ until a write succeeds. The helpers at the end compare and combine two copies of
 * a person.
 */
#include "kit/people/PeopleStore.h"

#include "base/Base64Url.h"
#include "base/PrivateFile.h"
#include "base/Sha256.h"
#include "kit/people/PeopleFile.h"
#include "kit/people/PeopleRules.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace plivok {

namespace {

constexpr QLatin1StringView revokedKey{"people.revoked"};
constexpr QLatin1StringView overflowKey{"people.overflow"};
constexpr QLatin1StringView blockedKey{"odrzuceni"};

/// A stored map, or the empty one when it is absent or does not read.
template <class T>
std::map<QString, T> storedMap(const SecretStore& store, const QString& key)
{
    const std::optional<QByteArray> bytes = store.read(key);
    if (!bytes)
        return {};
    try {
        return Json::decode<std::map<QString, T>>(*bytes);
    } catch (const JsonError&) {
        return {};
    }
}

} // namespace

// Arguments are evaluated in no fixed order, so file is copied and not moved: open reads it in the
// same call. now is used once and can be moved.
PeopleStore::PeopleStore(std::filesystem::path file, SharedStore* shared, SecretStore& local, Now now)
    : PeopleStore(file, shared, local, std::move(now), open(file, shared, local))
{
}

PeopleStore::PeopleStore(std::filesystem::path file, SharedStore* shared, SecretStore& local, Now now, Opening opening,
                         KeyringWorker* writes, PeopleStore* previous)
    : file_(std::move(file)), shared_(shared), local_(local), now_(std::move(now)), writes_(writes)
{
    if (opening.file.which == PeopleFile::Loaded::Case::people) {
        people_ = std::move(opening.file.people);
        // Records what the file itself held, before a carried list may replace people_. After a
        // failed read it stays empty and problem_ holds the reason.
        inFile_ = people_.list;
    } else {
        problem_ = std::move(opening.file.reason);
    }
    if (opening.carried)
        people_ = std::move(*opening.carried);
    // The merge below may already save: the store before must have handed over what it owes by then.
    if (previous)
        follow(*previous);
    // Set before the merge, so that a save started there already finds these maps filled.
    revoked_ = revokedSaved_ = std::move(opening.revoked);
    overflow_ = overflowSaved_ = std::move(opening.overflow);
    // Rejected keys that could not be read count as none until a reload reads them.
    const auto& blocked = opening.snapshot.blocked;
    blocked_ = blocked && *blocked ? **blocked : std::vector<QString>{};
    (void)mergeShared(false, opening.snapshot);
}

PeopleStore::~PeopleStore()
{
    postOwedSave();
}

// With a worker the removal is only noted for later; without one it happens at once, and without a
// shared store either there is nothing to remove.
void PeopleStore::dropItem(const QString& key)
{
    if (writes_)
        removals_.insert(key);
    else if (shared_)
        shared_->remove(key);
}

PeopleStore::Opening PeopleStore::open(const std::filesystem::path& file, const SharedStore* shared,
                                       const SecretStore& local)
{
    return {PeopleFile::load(file), storedMap<std::int64_t>(local, revokedKey), storedMap<QString>(local, overflowKey),
            read(shared, local)};
}

std::int64_t PeopleStore::seconds() const
{
    return PeopleRules::seconds(now_());
}

std::unique_ptr<PeopleStore> PeopleStore::waiting(SecretStore& local, Now now)
{
    auto store = std::make_unique<PeopleStore>(std::filesystem::path(), nullptr, local, std::move(now), Opening{});
    store->waiting_ = true;
    return store;
}

void PeopleStore::takeEarly(const PeopleStore& early)
{
    // The waiting list started empty, so all it holds was added meanwhile; whoever this store read
    // already stays as read.
    bool added = false;
    for (const Person& person : early.people_.list) {
        if (isListed(person, people_.list))
            continue;
        people_.list.push_back(person);
        added = true;
    }
    if (added) {
        if (onPeopleChanged)
            onPeopleChanged();
        save();
    }
    // Runs even when no person was added, since keys may have been rejected in the meantime.
    carryRejected(early);
}

void PeopleStore::carryRemovals(const PeopleStore& previous)
{
    const auto& gone = previous.removedUnbound();
    if (!shared_ || gone.empty())
        return;
    // Repeats removals that the previous store made without a shared store. The set holds person
    // keys, so only pinned people can match.
    change([&gone](People& people) {
        std::erase_if(people.list,
                      [&](const Person& person) { return person.pin && gone.contains(person.pin->person); });
    });
}

void PeopleStore::change(const std::function<void(People&)>& edit)
{
    // Without a shared store, the pinned keys before and after the edit are compared, so the edit
    // need not report what it removed. From A, B to B, C, the key A joins removedUnbound_ while B
    // and C are taken out of it: a person who comes back no longer counts as removed.
    if (shared_ || waiting_) {
        edit(people_);
    } else {
        const auto pinned = [](const std::vector<Person>& list) {
            std::set<Key32> keys;
            for (const Person& person : list)
                if (person.pin)
                    keys.insert(person.pin->person);
            return keys;
        };
        const auto before = pinned(people_.list);
        edit(people_);
        const auto after = pinned(people_.list);
        for (const Key32& key : before)
            if (!after.contains(key))
                removedUnbound_.insert(key);
        for (const Key32& key : after)
            removedUnbound_.erase(key);
    }
    if (onPeopleChanged)
        onPeopleChanged();
    save();
}

PeopleStore::Reloaded PeopleStore::reload(const Snapshot& snapshot)
{
    if (waiting_)
        return {}; // nothing is bound yet; the store that follows reads its stores itself
    Reloaded result = mergeShared(true, snapshot);
    // Keys not yet written come first, since taking over the snapshot's list here would drop them
    // from blocked_. A snapshot without a list leaves the current one in place.
    if (!unsent_.empty())
        storeBlocked();
    else if (snapshot.blocked && *snapshot.blocked)
        blocked_ = **snapshot.blocked;
    save();
    return result;
}

// Keeps the first 16 of the digest's 32 bytes. The rejected list holds these prints and not the
// keys, so a key must be hashed the same way to be found in it.
QString PeopleStore::fingerprint(QByteArrayView bytes)
{
    const Sha256::Digest digest = Sha256::hash(bytes);
    return Base64Url::encode(std::span<const std::uint8_t>(digest).first(16));
}

QString PeopleStore::itemKey(const Key32& person)
{
    return QStringLiteral("osoba.") + Base64Url::encode(std::span<const std::uint8_t>(person));
}

// Sorted keys give equal entries equal bytes. Dates count from 1970 here but from 2001 in the
// people file, so the two sets of options must not be swapped.
Json::Options PeopleStore::itemOptions()
{
    Json::Options options;
    options.sortedKeys = true;
    options.dates = Json::Dates::unixWholeSeconds;
    return options;
}

// ---- The rejected keys ----

void PeopleStore::block(const Key32& person)
{
    const QString print = fingerprint(bytesOf(person));
    // Entered in both lists before any write: isBlocked answers for the key at once, and a failed
    // write leaves it in unsent_ for the next attempt.
    unsent_ = mergedKeys({print}, unsent_);
    blocked_ = mergedKeys(unsent_, blocked_);
    storeBlocked();
}

bool PeopleStore::isBlocked(const Key32& person) const
{
    return std::ranges::find(blocked_, fingerprint(bytesOf(person))) != blocked_.end();
}

void PeopleStore::carryRejected(const PeopleStore& previous)
{
    std::vector<QString> carried = mergedKeys(previous.unsent_, previous.blocked_);
    if (carried.empty())
        return;
    // All carried keys are queued for writing, including those the previous store had already
    // written. This store's own unsent keys stay at the end, as the newest.
    unsent_ = mergedKeys(unsent_, carried);
    blocked_ = mergedKeys(unsent_, blocked_);
    storeBlocked();
}

// Empty means that nothing is stored, while bytes that do not decode throw. writeBlocked relies on
// the difference: a failed read taken for an empty list would lead it to overwrite the stored
// keys.
std::optional<std::vector<QString>> PeopleStore::readBlocked(const SharedStore* shared, const SecretStore& local)
{
    const std::optional<QByteArray> bytes = shared ? shared->read(blockedKey) : local.load(blockedKey);
    if (!bytes)
        return std::nullopt;
    return Json::decode<std::vector<QString>>(*bytes);
}

// The result tells three cases apart: no stored list means the read failed and nothing was
// written, a list without written means the write failed, and both mean success. It gets all it
// needs as arguments, so it can run on the worker.
PeopleStore::BlockedWrite PeopleStore::writeBlocked(const std::vector<QString>& unsent, SharedStore* shared,
                                                    SecretStore& local)
{
    BlockedWrite done;
    try {
        done.stored = readBlocked(shared, local).value_or(std::vector<QString>{});
    } catch (const std::exception&) {
        return done;
    }
    *done.stored = mergedKeys(unsent, *done.stored);
    try {
        const QByteArray bytes = Json::encode(*done.stored);
        if (shared)
            shared->write(bytes, blockedKey);
        else
            local.write(bytes, blockedKey);
    } catch (const std::exception&) {
        return done;
    }
    done.written = true;
    return done;
}

void PeopleStore::tookBlocked(const std::vector<QString>& sent, const BlockedWrite& done)
{
    // Only the keys this write carried leave unsent_. If A was sent and B was rejected meanwhile,
    // B stays, and blocked_ becomes the stored list with B at its end.
    if (done.written)
        std::erase_if(unsent_, [&](const QString& key) { return std::ranges::find(sent, key) != sent.end(); });
    if (done.stored)
        blocked_ = mergedKeys(unsent_, *done.stored);
    mark(Part::blocked, done.written);
}

void PeopleStore::storeBlocked()
{
    if (waiting_)
        return;
    if (!writes_) {
        tookBlocked(unsent_, writeBlocked(unsent_, shared_, local_));
        return;
    }
    // Each write reads what is stored and adds to it in one go on the writes' thread, so they may queue.
    scope_.spawn([](PeopleStore& self, std::vector<QString> sent) -> Task<void> {
        // self and sent are parameters of the coroutine, not captures, so they live in its frame
        // while it waits; captures would be gone with the temporary lambda.
        const BlockedWrite done = co_await self.writes_->run(
            [sent, shared = self.shared_, local = &self.local_] { return writeBlocked(sent, shared, *local); });
        self.tookBlocked(sent, done);
    }(*this, unsent_));
}

// The result runs from oldest to newest, and a key in both lists moves to the end. B merged into
// A, B, C gives A, C, B; with a limit of 2, A is cut from the front.
std::vector<QString> PeopleStore::mergedKeys(const std::vector<QString>& newer, const std::vector<QString>& base)
{
    std::vector<QString> merged;
    for (const QString& key : base)
        if (std::ranges::find(newer, key) == newer.end())
            merged.push_back(key);
    merged.insert(merged.end(), newer.begin(), newer.end());
    if (merged.size() > maxBlocked)
        merged.erase(merged.begin(), merged.end() - maxBlocked);
    return merged;
}

// A part stays in failed_ until a later write of it succeeds, so the text names each part still
// failing. Listeners hear of it only when the text changes.
void PeopleStore::mark(Part part, bool succeeded)
{
    if (succeeded)
        failed_.erase(part);
    else
        failed_.insert(part);
    QStringList parts;
    for (const Part each : failed_) {
        switch (each) {
        case Part::blocked:
            parts << QStringLiteral("odrzuceni");
            break;
        case Part::entries:
            parts << QStringLiteral("wpisy");
            break;
        case Part::file:
            parts << QStringLiteral("plik");
            break;
        case Part::revoked:
            parts << QStringLiteral("odwołane");
            break;
        case Part::overflow:
            parts << QStringLiteral("nadmiar");
            break;
        }
    }
    std::optional<QString> text;
    if (!parts.isEmpty())
        text = parts.join(QStringLiteral(", "));
    if (text != writeProblem_) {
        writeProblem_ = std::move(text);
        if (onWriteProblemChanged)
            onWriteProblemChanged();
    }
}

// ---- Helpers shared by the save and the merge ----

std::vector<QString> PeopleStore::postHistory(const Person& person)
{
    std::vector<QString> history;
    if (person.myPost)
        history.push_back(*person.myPost);
    history.insert(history.end(), person.formerPosts.begin(), person.formerPosts.end());
    return history;
}

// Listed means the same pinned key, or that every post in the person's history already occurs
// somewhere in the list. The posts may be spread out: p1 in one entry and p2 in another cover a
// history of both. Without a key match or any posts, the person is not listed.
bool PeopleStore::isListed(const Person& person, const std::vector<Person>& list)
{
    if (person.pin && std::ranges::any_of(list, [&](const Person& other) {
            return other.pin && other.pin->person == person.pin->person;
        }))
        return true;
    const std::vector<QString> history = postHistory(person);
    if (history.empty())
        return false;
    std::set<QString> all;
    for (const Person& other : list)
        for (QString& post : postHistory(other))
            all.insert(std::move(post));
    return std::ranges::all_of(history, [&](const QString& post) { return all.contains(post); });
}

std::optional<PeopleStore::Entry> PeopleStore::readEntry(QByteArrayView bytes, const Key32& id)
{
    Entry entry;
    try {
        entry = Json::decode<Entry>(bytes, itemOptions());
    } catch (const JsonError&) {
        return std::nullopt;
    }
    // The person must be pinned to the key the item is filed under. If not, that half is dropped,
    // but a removal in the same item still counts.
    if (entry.person && (!entry.person->pin || entry.person->pin->person != id))
        entry.person.reset();
    if (!entry.removed && !entry.person)
        return std::nullopt;
    return entry;
}

// The incoming copy wins; the local one only adds posts and seeds to its former ones. If incoming
// has post B and local has A and B, A becomes a former post, even if it was local's current one.
Person PeopleStore::mergedPerson(Person incoming, const Person& local)
{
    std::vector<QString> have = postHistory(incoming);
    for (const QString& post : postHistory(local)) {
        if (std::ranges::find(have, post) != have.end())
            continue;
        incoming.formerPosts.push_back(post);
        have.push_back(post);
    }
    if (local.pin && incoming.pin) {
        const std::vector<QString> seeds = local.pin->allSeeds();
        if (!seeds.empty())
            incoming.pin->keepFormerSeeds(seeds);
    }
    return incoming;
}

// Equal dates are decided by id, so the order does not depend on how the entries were arranged
// before.
bool PeopleStore::arrivalOrder(const Person& a, const Person& b)
{
    if (a.since != b.since)
        return a.since < b.since;
    return a.id() < b.id();
}

} // namespace plivok
