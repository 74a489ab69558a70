#include "base/PrivateFile.h"
#include "kit/people/PeopleFile.h"
#include "kit/people/PeopleStore.h"

#include <exception>

namespace plivok {

std::optional<std::pair<Person, QByteArray>> PeopleStore::fittingEntry(const Person& person) const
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

void PeopleStore::save()
{
    if (waiting_)
        return;
    const std::vector<Person>& list = people_.list;
    std::vector<bool> localOnly(list.size(), true);

    if (shared_ && seen_) {
        std::map<QString, Seen>& seen = *seen_;
        localOnly.assign(list.size(), false);
        const std::int64_t now = seconds();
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
            const bool foreignRemoval = before != seen.end() && before->second.entry.removed
                                        && (!revoked_.contains(key) || revoked_[key] != *before->second.entry.removed);
            if (handled.contains(key) || unreadable_.contains(key) || foreignRemoval) {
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

        std::int64_t room = std::int64_t(limit) - std::int64_t(unreadable_.size()) - std::int64_t(tooLarge.size());
        for (const Queued& item : queue)
            if (live.contains(item.key))
                --room;

        for (const QString& key : tooLarge) {
            if (const auto item = seen.find(key); item != seen.end())
                overflow_[key] = fingerprint(item->second.data);
            else
                overflow_.erase(key);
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
                    shared_->write(item.bytes, item.key);
                } catch (const std::exception&) {
                    localOnly[item.index] = true;
                    failed = true;
                    // What the shared store still holds is older than the local record: keep it from
                    // coming back over the contact at the next start.
                    if (before != seen.end())
                        overflow_[item.key] = fingerprint(before->second.data);
                    else
                        overflow_.erase(item.key);
                    continue;
                }
                seen[item.key] = Seen{item.bytes, Entry{item.form, std::nullopt}};
            }
            if (localOnly[item.index])
                overflow_[item.key] = fingerprint(item.bytes);
            else
                overflow_.erase(item.key);
        }

        std::vector<QString> stale;
        for (const QString& key : live)
            if (!kept.contains(key) && !unreadable_.contains(key))
                stale.push_back(key);
        for (const QString& key : stale) {
            overflow_.erase(key);
            const auto item = seen.find(key);
            if (item == seen.end() || !item->second.entry.person)
                continue;
            const Person gone = *item->second.entry.person;
            if (isListed(gone, list)) {
                // Its key changed, or another entry carries on its posts: nothing to revoke.
                shared_->remove(key);
                seen.erase(item);
                continue;
            }
            Entry tombstone{gone, now};
            QByteArray bytes;
            try {
                bytes = Json::encode(tombstone, itemOptions());
                if (bytes.size() > maxEntry) {
                    tombstone.person.reset();
                    bytes = Json::encode(tombstone, itemOptions());
                }
                shared_->write(bytes, key);
            } catch (const std::exception&) {
                failed = true;
                continue;
            }
            seen[key] = Seen{bytes, tombstone};
            revoked_[key] = now;
        }
        mark(Part::entries, !failed);
    }

    saveRevoked();
    saveOverflow();

    std::vector<Person> fileList;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (localOnly[i])
            fileList.push_back(list[i]);
    if (problem_) {
        // The file did not read at start and is left as it is; contacts that only it could keep are
        // not kept, and that is a failure.
        mark(Part::file, fileList.empty());
        return;
    }
    if (inFile_ && *inFile_ == fileList) {
        mark(Part::file, true);
        return;
    }
    try {
        PeopleFile::save(People{fileList}, file_);
    } catch (const std::exception&) {
        mark(Part::file, false);
        return;
    }
    inFile_ = std::move(fileList);
    mark(Part::file, true);
}

void PeopleStore::saveRevoked()
{
    if (revoked_ == revokedSaved_) {
        mark(Part::revoked, true);
        return;
    }
    try {
        local_.write(Json::encode(revoked_), QStringLiteral("people.revoked"));
    } catch (const std::exception&) {
        mark(Part::revoked, false);
        return;
    }
    revokedSaved_ = revoked_;
    mark(Part::revoked, true);
}

void PeopleStore::saveOverflow()
{
    if (overflow_ == overflowSaved_) {
        mark(Part::overflow, true);
        return;
    }
    try {
        local_.write(Json::encode(overflow_), QStringLiteral("people.overflow"));
    } catch (const std::exception&) {
        mark(Part::overflow, false);
        return;
    }
    overflowSaved_ = overflow_;
    mark(Part::overflow, true);
}

} // namespace plivok
