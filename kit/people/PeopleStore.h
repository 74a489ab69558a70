#pragma once

#include "base/Clock.h"
#include "base/Json.h"
#include "base/Task.h"
#include "kit/people/People.h"
#include "kit/people/PeopleFile.h"
#include "platform/KeyringWorker.h"
#include "platform/SecretStore.h"
#include "platform/SharedStore.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace plivok {

/// The one owner of the people list. It keeps the list in three places: one contact item per pinned
/// contact in the store the owner's devices share, with tombstones of removed contacts; two maps in
/// this device's secret store; and the people file for whatever the shared store does not hold whole.
/// It also keeps the person keys the owner rejected.
///
/// Failures never reach the caller: `problem` tells that the file did not read at start (it is then
/// never written), `writeProblem` which stored parts failed last time. Lives on one thread. Without a
/// worker for its writes every call blocks on the disk and the stores while it runs; with one, what it
/// writes goes there, one save at a time, and the list and its answers stay on this thread.
class PeopleStore {
public:
    /// Contact items counted in the shared store, and the most bytes of one.
    static constexpr std::size_t limit = 256;
    static constexpr qsizetype maxEntry = 4096;
    /// How long a tombstone counts, in seconds.
    static constexpr std::int64_t removedLifetime = 2'592'000;
    static constexpr std::size_t maxBlocked = 256;

    /// One contact item: a live contact, or a tombstone with the time this device removed it.
    struct Entry {
        std::optional<Person> person;
        std::optional<std::int64_t> removed;

        static auto json()
        {
            return Json::fields(Json::field("person", &Entry::person), Json::field("removed", &Entry::removed));
        }
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    /// What a refresh took in from the other devices.
    struct Reloaded {
        std::vector<Person> arrived;
        std::vector<Person> removed;
        friend bool operator==(const Reloaded&, const Reloaded&) = default;
    };

    /// What a reload takes in from the stores, read in one go so that the reading may happen on another
    /// thread than the one the list lives on; nothing of it is applied until reload(snapshot).
    struct Snapshot {
        /// The contact items' keys; none when there is no shared store or it could not list them.
        std::optional<std::vector<QString>> keys;
        /// The bytes under each key; none for a key that went before it was read.
        std::map<QString, std::optional<QByteArray>> items;
        /// Keys whose bytes the store could not give.
        std::set<QString> unreadable;
        /// The stored rejected keys: an empty inner value when none are stored, none at all when they
        /// could not be read.
        std::optional<std::optional<std::vector<QString>>> blocked;
    };

    /// Everything a new store starts from: the file, this device's two maps and what the shared store
    /// holds, read in one go so that the reading may happen on another thread than the one the list
    /// will live on.
    struct Opening {
        PeopleFile::Loaded file;
        std::map<QString, std::int64_t> revoked;
        std::map<QString, QString> overflow;
        Snapshot snapshot;
        /// The list to start from in place of the file's, when the list lived in another store until now;
        /// what the file holds still counts as what it holds, and a file that did not read stays unwritten.
        std::optional<People> carried;
    };

    using Now = std::function<WallTime()>;

    /// `shared` may be null: then everything lives in the file. Both stores must outlive this object.
    PeopleStore(std::filesystem::path file, SharedStore* shared, SecretStore& local, Now now);
    /// The same over what open() read beforehand for this file and these stores; reads nothing. With
    /// `writes`, which must outlive this, the saves and the rejected keys are written there. With
    /// `previous`, this comes in its place, and the previous store writes nothing after this: what it
    /// still owes goes to the writes' worker first, ahead of anything this store writes, even of what
    /// this store writes while it is made. When the previous store may still write the file, what this
    /// one read of it no longer says what is there, so its first save writes the file anyway.
    PeopleStore(std::filesystem::path file, SharedStore* shared, SecretStore& local, Now now, Opening opening,
                KeyringWorker* writes = nullptr, PeopleStore* previous = nullptr);
    /// A save still owed goes to the writes' worker, after the one under way and from what that one left.
    ~PeopleStore();
    /// What making a store reads. Blocks on the disk and the stores; may be called on any thread.
    [[nodiscard]] static Opening open(const std::filesystem::path& file, const SharedStore* shared,
                                      const SecretStore& local);
    /// A store whose stores are still being read: it starts empty and writes nothing. Whoever is added
    /// and rejected meanwhile is kept for takeEarly() of the store that replaces it.
    [[nodiscard]] static std::unique_ptr<PeopleStore> waiting(SecretStore& local, Now now);
    /// Takes in whoever a waiting store holds and this one does not list, and what it rejected; saves.
    void takeEarly(const PeopleStore& early);
    [[nodiscard]] bool isWaiting() const { return waiting_; }
    /// A save is under way on the writes' worker.
    [[nodiscard]] bool isSaving() const { return saving_; }
    PeopleStore(const PeopleStore&) = delete;
    PeopleStore& operator=(const PeopleStore&) = delete;

    /// Called after every change of the list, and after every change of writeProblem.
    std::function<void()> onPeopleChanged;
    std::function<void()> onWriteProblemChanged;

    [[nodiscard]] const People& people() const { return people_; }
    [[nodiscard]] const std::optional<QString>& problem() const { return problem_; }
    [[nodiscard]] const std::optional<QString>& writeProblem() const { return writeProblem_; }

    /// Edits the list, tells the observers (also when nothing changed), and saves.
    void change(const std::function<void(People&)>& edit);
    /// Takes in what the other devices wrote, brings the rejected list up to date, and saves.
    Reloaded reload() { return reload(read(shared_, local_)); }
    /// The same with what was read beforehand from this store's own stores.
    Reloaded reload(const Snapshot& snapshot);
    /// What a reload reads. Blocks on the stores; may be called on any thread, since it reads only the
    /// stores, which allow that.
    [[nodiscard]] static Snapshot read(const SharedStore* shared, const SecretStore& local);
    /// The shared store this list is bound to; null when it lives in the file alone.
    [[nodiscard]] SharedStore* sharedStore() const { return shared_; }

    /// Rejects a person key for good: it never comes back as a new contact.
    void block(const Key32& person);
    [[nodiscard]] bool isBlocked(const Key32& person) const;
    /// Fingerprints of the rejected keys, oldest first.
    [[nodiscard]] const std::vector<QString>& blocked() const { return blocked_; }
    /// Takes over the rejected keys of the store this one replaces, so that switching the shared store
    /// on or off forgets nobody the owner rejected.
    void carryRejected(const PeopleStore& previous);
    /// The person keys of contacts the owner removed while this list was bound to no shared store, which
    /// therefore holds no tombstone of them yet.
    [[nodiscard]] const std::set<Key32>& removedUnbound() const { return removedUnbound_; }
    /// Removes those contacts again from this list, bound to a shared store, so that their removal is
    /// written there as one.
    void carryRemovals(const PeopleStore& previous);

    /// SHA-256, its first 16 bytes in base64url: 22 characters.
    [[nodiscard]] static QString fingerprint(QByteArrayView bytes);
    /// "osoba." and the person key in base64url.
    [[nodiscard]] static QString itemKey(const Key32& person);
    /// Contact items: keys sorted, dates in whole seconds since 1970.
    [[nodiscard]] static Json::Options itemOptions();
    /// myPost, then the former posts.
    [[nodiscard]] static std::vector<QString> postHistory(const Person& person);
    /// A listed contact has the same person key, or every post of the person belongs to listed contacts.
    [[nodiscard]] static bool isListed(const Person& person, const std::vector<Person>& list);
    /// A live item must carry a person pinned to exactly `id`; a tombstone's person is dropped otherwise.
    [[nodiscard]] static std::optional<Entry> readEntry(QByteArrayView bytes, const Key32& id);
    /// The incoming person whole, with the local post history and seeds kept as former ones.
    [[nodiscard]] static Person mergedPerson(Person incoming, const Person& local);
    [[nodiscard]] static bool arrivalOrder(const Person& a, const Person& b);

private:
    enum class Part { blocked, entries, file, revoked, overflow };
    using Mark = std::pair<Part, bool>;

    struct Seen {
        QByteArray data;
        Entry entry;
        friend bool operator==(const Seen&, const Seen&) = default;
    };

    /// What a save reads and changes besides the list: copied out for the writes' thread, and what it
    /// changed taken back.
    struct Books {
        std::optional<std::map<QString, Seen>> seen;
        std::map<QString, std::int64_t> revoked;
        std::map<QString, std::int64_t> revokedSaved;
        std::map<QString, QString> overflow;
        std::map<QString, QString> overflowSaved;
        std::optional<std::vector<Person>> inFile;
        /// Items to take out of the shared store.
        std::set<QString> removals;
    };
    /// What a save writes from, read only.
    struct Save {
        std::vector<Person> list;
        std::set<QString> unreadable;
        bool fileUnreadable = false;
        std::int64_t now = 0;
        SharedStore* shared = nullptr;
        SecretStore* local = nullptr;
        std::filesystem::path file;
    };
    /// The rejected keys as stored after a write; none when they could not be read.
    struct BlockedWrite {
        std::optional<std::vector<QString>> stored;
        bool written = false;
    };

    Reloaded mergeShared(bool applyingRemovals, const Snapshot& snapshot);
    void save();
    Task<void> saveAway(Books before, Save save);
    [[nodiscard]] Books books() const;
    [[nodiscard]] Save saveOf() const;
    /// Writes the list's items, tombstones, maps and file; may run on any thread.
    static void write(Books& books, std::vector<Mark>& marks, const Save& save);
    void apply(const Books& before, const Books& after, const std::vector<Mark>& marks);
    /// Takes into `live` what a save changed from `before` to `after`, keeping what changed meanwhile.
    static void takeIn(const Books& before, const Books& after, Books& live);
    /// Hands a save still owed to the writes' worker; nothing is owed after.
    void postOwedSave();
    /// Takes the place of `previous`, before this store can write anything.
    void follow(PeopleStore& previous);
    /// Writes this device's two maps, or has the writes' worker write them.
    void saveMaps();
    /// Takes an item out of the shared store, now or at the next save.
    void dropItem(const QString& key);
    [[nodiscard]] static std::optional<std::pair<Person, QByteArray>> fittingEntry(const Person& person);
    /// Throws when the store holding the list cannot say.
    [[nodiscard]] std::optional<std::vector<QString>> readBlocked() const { return readBlocked(shared_, local_); }
    [[nodiscard]] static std::optional<std::vector<QString>> readBlocked(const SharedStore* shared,
                                                                         const SecretStore& local);
    void storeBlocked();
    [[nodiscard]] static BlockedWrite writeBlocked(const std::vector<QString>& unsent, SharedStore* shared,
                                                   SecretStore& local);
    void tookBlocked(const std::vector<QString>& sent, const BlockedWrite& done);
    [[nodiscard]] static std::vector<QString> mergedKeys(const std::vector<QString>& newer,
                                                         const std::vector<QString>& base);
    void mark(Part part, bool succeeded);
    [[nodiscard]] std::int64_t seconds() const;

    std::filesystem::path file_;
    SharedStore* shared_;
    SecretStore& local_;
    Now now_;
    People people_;
    std::optional<QString> problem_;
    std::optional<QString> writeProblem_;
    std::optional<std::map<QString, Seen>> seen_;
    std::set<QString> unreadable_;
    std::optional<std::vector<Person>> inFile_;
    std::map<QString, std::int64_t> revoked_;
    std::map<QString, std::int64_t> revokedSaved_;
    std::map<QString, QString> overflow_;
    std::map<QString, QString> overflowSaved_;
    std::vector<QString> blocked_;
    std::vector<QString> unsent_;
    std::set<Part> failed_;
    std::set<QString> removals_;
    std::set<Key32> removedUnbound_;
    /// Made before its stores were read: nothing is written.
    bool waiting_ = false;
    KeyringWorker* writes_ = nullptr;
    bool saving_ = false;
    bool saveAgain_ = false;
    /// The save under way: what it started from, and what it left once it ran on the writes' thread.
    Books runningFrom_;
    std::shared_ptr<std::optional<Books>> runningLeft_;
    Scope scope_;
};

} // namespace plivok
