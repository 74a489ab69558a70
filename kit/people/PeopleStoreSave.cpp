#include "base/PrivateFile.h"
#include "kit/people/PeopleFile.h"
#include "kit/people/PeopleStore.h"

#include <exception>
#include <utility>

namespace plivok {

std::optional<std::pair<Person, QByteArray>> PeopleStore::fittingEntry(const Person& person)
{
    std::vector<Person> forms{person};
    if (forms[0].pin && forms[0].pin->pendingCards.size() >= 2)
        forms[0].pin->pendingCards.resize(1);
    if (forms[0].pin && !forms[0].pin->pendingCards.empty()) {
        forms.push_back(forms[0]);
        forms[1].pin->pendingCards.clear();
    }
    for (Person& form : forms) {
        QByteArray bytes;
        try {
            bytes = Json::encode(Entry{form, std::nullopt}, itemOptions());
        } catch (const JsonError&) {
            continue;
        }
        if (bytes.size() <= maxEntry)
            return std::pair{std::move(form), std::move(bytes)};
    }
    return std::nullopt;
}

namespace {

/// Nobody wrote the item since this device last read or wrote it. Throws the store's error.
bool unchangedSince(const SharedStore& shared, const QString& key, const QByteArray* seen)
{
    const std::optional<QByteArray> now = shared.read(key);
    return seen ? now == *seen : !now;
}

/// Writes one of this device's two maps when it differs from what was written last; false when that failed.
template <class T>
bool writeMap(const std::map<QString, T>& map, std::map<QString, T>& saved, const QString& key, SecretStore& local)
{
    if (map == saved)
        return true;
    try {
        local.write(Json::encode(map), key);
    } catch (const std::exception&) {
        return false;
    }
    saved = map;
    return true;
}

} // namespace

void PeopleStore::write(Books& books, std::vector<Mark>& marks, const Save& save)
{
    const std::vector<Person>& list = save.list;
    const auto mark = [&marks](Part part, bool succeeded) { marks.emplace_back(part, succeeded); };
    SharedStore* const shared = save.shared;
    // Tombstones past their time, which the last reading found.
    for (const QString& key : std::exchange(books.removals, {}))
        if (shared)
            shared->remove(key);
    std::vector<bool> localOnly(list.size(), true);

    if (shared && books.seen) {
        std::map<QString, Seen>& seen = *books.seen;
        localOnly.assign(list.size(), false);
        const std::int64_t now = save.now;
        std::set<QString> live;
        for (const auto& [key, item] : seen)
            if (!item.entry.removed)
                live.insert(key);

        struct Queued {
            std::size_t index;
            QString key;
            QByteArray bytes;
            Person form;
        };
        std::vector<Queued> queue;
        std::set<QString> handled;
        std::set<QString> tooLarge;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].pin) {
                localOnly[i] = true;
                continue;
            }
            const QString key = itemKey(list[i].pin->person);
            const auto before = seen.find(key);
            // A removal that this device neither wrote nor applied must not be undone by its copy.
            const bool foreignRemoval =
                before != seen.end() && before->second.entry.removed
                && (!books.revoked.contains(key) || books.revoked.at(key) != *before->second.entry.removed);
            if (handled.contains(key) || save.unreadable.contains(key) || foreignRemoval) {
                localOnly[i] = true;
                continue;
            }
            handled.insert(key);
            auto fitted = fittingEntry(list[i]);
            if (!fitted) {
                localOnly[i] = true;
                if (live.contains(key))
                    tooLarge.insert(key);
                continue;
            }
            if (fitted->first != list[i])
                localOnly[i] = true;
            queue.push_back({i, key, std::move(fitted->second), std::move(fitted->first)});
        }

        std::int64_t room = std::int64_t(limit) - std::int64_t(save.unreadable.size()) - std::int64_t(tooLarge.size());
        for (const Queued& item : queue)
            if (live.contains(item.key))
                --room;

        for (const QString& key : tooLarge) {
            if (const auto item = seen.find(key); item != seen.end())
                books.overflow[key] = fingerprint(item->second.data);
            else
                books.overflow.erase(key);
        }

        bool failed = false;
        std::set<QString> kept = tooLarge;
        for (Queued& item : queue) {
            if (!live.contains(item.key)) {
                if (room < 1) {
                    localOnly[item.index] = true;
                    continue;
                }
                --room;
            }
            kept.insert(item.key);
            const auto before = seen.find(item.key);
            if (before == seen.end() || before->second.data != item.bytes) {
                try {
                    if (!unchangedSince(*shared, item.key, before == seen.end() ? nullptr : &before->second.data)) {
                        // Another device wrote it since this one read it: the merge takes that up, and
                        // until then the contact is kept here alone.
                        localOnly[item.index] = true;
                        continue;
                    }
                    shared->write(item.bytes, item.key);
                } catch (const std::exception&) {
                    localOnly[item.index] = true;
                    failed = true;
                    // What the shared store still holds is older than the local record: keep it from
                    // coming back over the contact at the next start.
                    if (before != seen.end())
                        books.overflow[item.key] = fingerprint(before->second.data);
                    else
                        books.overflow.erase(item.key);
                    continue;
                }
                seen[item.key] = Seen{item.bytes, Entry{item.form, std::nullopt}};
            }
            if (localOnly[item.index])
                books.overflow[item.key] = fingerprint(item.bytes);
            else
                books.overflow.erase(item.key);
        }

        std::vector<QString> stale;
        for (const QString& key : live)
            if (!kept.contains(key) && !save.unreadable.contains(key))
                stale.push_back(key);
        for (const QString& key : stale) {
            books.overflow.erase(key);
            const auto item = seen.find(key);
            if (item == seen.end() || !item->second.entry.person)
                continue;
            const Person gone = *item->second.entry.person;
            if (isListed(gone, list)) {
                try {
                    if (!unchangedSince(*shared, key, &item->second.data))
                        continue; // written since by another device, whose change the merge takes up
                } catch (const std::exception&) {
                    failed = true;
                    continue;
                }
                // Its key changed, or another entry carries on its posts: nothing to revoke.
                shared->remove(key);
                seen.erase(item);
                continue;
            }
            // The owner's removal stands, also over a card of the person that another device wrote since:
            // left to the merge, that card would bring the person back here and everywhere.
            Entry tombstone{gone, now};
            QByteArray bytes;
            try {
                bytes = Json::encode(tombstone, itemOptions());
                if (bytes.size() > maxEntry) {
                    tombstone.person.reset();
                    bytes = Json::encode(tombstone, itemOptions());
                }
                shared->write(bytes, key);
            } catch (const std::exception&) {
                failed = true;
                continue;
            }
            seen[key] = Seen{bytes, tombstone};
            books.revoked[key] = now;
        }
        mark(Part::entries, !failed);
    }

    mark(Part::revoked, writeMap(books.revoked, books.revokedSaved, QStringLiteral("people.revoked"), *save.local));
    mark(Part::overflow, writeMap(books.overflow, books.overflowSaved, QStringLiteral("people.overflow"), *save.local));

    std::vector<Person> fileList;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (localOnly[i])
            fileList.push_back(list[i]);
    if (save.fileUnreadable) {
        // The file did not read at start and is left as it is; contacts that only it could keep are
        // not kept, and that is a failure.
        mark(Part::file, fileList.empty());
        return;
    }
    if (books.inFile && *books.inFile == fileList) {
        mark(Part::file, true);
        return;
    }
    try {
        PeopleFile::save(People{fileList}, save.file);
    } catch (const std::exception&) {
        mark(Part::file, false);
        return;
    }
    books.inFile = std::move(fileList);
    mark(Part::file, true);
}

void PeopleStore::saveMaps()
{
    if (writes_) {
        // The next save writes them there; one is owed now only when nothing else is coming.
        if (!waiting_ && (revoked_ != revokedSaved_ || overflow_ != overflowSaved_ || !removals_.empty()))
            save();
        return;
    }
    mark(Part::revoked, writeMap(revoked_, revokedSaved_, QStringLiteral("people.revoked"), local_));
    mark(Part::overflow, writeMap(overflow_, overflowSaved_, QStringLiteral("people.overflow"), local_));
}

PeopleStore::Books PeopleStore::books() const
{
    return {seen_, revoked_, revokedSaved_, overflow_, overflowSaved_, inFile_, removals_};
}

PeopleStore::Save PeopleStore::saveOf() const
{
    return {people_.list, unreadable_, problem_.has_value(), seconds(), shared_, &local_, file_};
}

namespace {

/// Takes into `live` what a save changed from `before` to `after`, keeping what changed here meanwhile.
template <class T>
void takeChanges(const std::map<QString, T>& before, const std::map<QString, T>& after, std::map<QString, T>& live)
{
    for (const auto& [key, value] : after)
        if (const auto was = before.find(key); was == before.end() || !(was->second == value))
            live[key] = value;
    for (const auto& [key, value] : before)
        if (!after.contains(key))
            live.erase(key);
}

} // namespace

void PeopleStore::takeIn(const Books& before, const Books& after, Books& live)
{
    if (before.seen && after.seen && live.seen)
        takeChanges(*before.seen, *after.seen, *live.seen);
    takeChanges(before.revoked, after.revoked, live.revoked);
    takeChanges(before.overflow, after.overflow, live.overflow);
    live.revokedSaved = after.revokedSaved;
    live.overflowSaved = after.overflowSaved;
    live.inFile = after.inFile;
    for (const QString& key : before.removals)
        live.removals.erase(key);
}

void PeopleStore::apply(const Books& before, const Books& after, const std::vector<Mark>& marks)
{
    Books live = books();
    takeIn(before, after, live);
    seen_ = std::move(live.seen);
    revoked_ = std::move(live.revoked);
    revokedSaved_ = std::move(live.revokedSaved);
    overflow_ = std::move(live.overflow);
    overflowSaved_ = std::move(live.overflowSaved);
    inFile_ = std::move(live.inFile);
    removals_ = std::move(live.removals);
    for (const auto& [part, succeeded] : marks)
        mark(part, succeeded);
}

void PeopleStore::postOwedSave()
{
    if (!writes_ || !std::exchange(saveAgain_, false))
        return;
    // It runs after the save under way, on the same thread: what that one wrote counts, as apply() would
    // have taken it in here, so nothing it wrote is written again from what it started from.
    writes_->post([live = books(), from = runningFrom_, left = runningLeft_, save = saveOf()]() mutable {
        if (left && *left)
            takeIn(from, **left, live);
        std::vector<Mark> marks;
        write(live, marks, save);
    });
}

void PeopleStore::follow(PeopleStore& previous)
{
    const bool mayWriteFile = previous.saving_ || previous.saveAgain_;
    previous.postOwedSave();
    if (mayWriteFile)
        inFile_.reset();
}

void PeopleStore::save()
{
    if (waiting_)
        return;
    if (!writes_) {
        const Books before = books();
        Books after = before;
        std::vector<Mark> marks;
        write(after, marks, saveOf());
        apply(before, after, marks);
        return;
    }
    // One save at a time, each from what the one before it left: one asked for meanwhile follows it.
    if (saving_) {
        saveAgain_ = true;
        return;
    }
    saving_ = true;
    scope_.spawn(saveAway(books(), saveOf()));
}

Task<void> PeopleStore::saveAway(Books before, Save save)
{
    struct Done {
        Books books;
        std::vector<Mark> marks;
    };
    runningFrom_ = before;
    runningLeft_ = std::make_shared<std::optional<Books>>();
    const Done done = co_await writes_->run([books = before, save = std::move(save), left = runningLeft_]() mutable {
        Done result{std::move(books), {}};
        write(result.books, result.marks, save);
        *left = result.books;
        return result;
    });
    runningLeft_.reset();
    apply(before, done.books, done.marks);
    saving_ = false;
    if (std::exchange(saveAgain_, false))
        this->save();
}

} // namespace plivok
