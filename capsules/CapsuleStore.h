#pragma once

#include "capsules/CapsuleBreaks.h"
#include "capsules/CapsuleRecord.h"
#include "capsules/CapsuleStoreError.h"
#include "kit/model/CapsuleTerm.h"
#include "kit/model/ItemHeader.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace plivok {

/// Capsules on disk from their first item until they land or go: one folder per capsule, named by its id,
/// with "kapsula.json" and one numbered folder per item. Every operation reads the folder afresh, and
/// every id is checked before it names anything. Any thread: operations serialise on one lock.
class CapsuleStore {
public:
    using Item = std::pair<ItemHeader, std::filesystem::path>;

    explicit CapsuleStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

    /// Told of each record that is there but cannot be read now, does not decode, or reads but cannot be
    /// trusted, with its folder's name and why; the record is then left out. Called with the lock held, so it must not
    /// call the store.
    std::function<void(const QString& folder, const QString& why)> onRefused;

    /// Moves `file` into the capsule under its safe name and gives the record as saved. An item sent
    /// again replaces the earlier one only once it is in place. The folder that held `file` goes when it
    /// is left empty, so callers pass files in a staging folder of their own. Throws CapsuleStoreError,
    /// or the file system's error with the record on disk as it was.
    CapsuleRecord keep(const std::filesystem::path& file, const ItemHeader& header, const CapsuleTerm& term,
                       UnixTime arrived);
    /// Writes the record's "kapsula.json" in one step. Throws on failure.
    void save(const CapsuleRecord& record);

    /// Every readable record: timed capsules first, soonest first, then by arrival.
    [[nodiscard]] std::vector<CapsuleRecord> list() const;
    /// The headers and stored files of a record, in its order. Reads nothing.
    [[nodiscard]] std::vector<Item> items(const CapsuleRecord& record) const;
    /// The complete capsules that should land now; none while the owner is not `present`.
    [[nodiscard]] std::vector<CapsuleRecord> due(UnixTime now, bool present, const CapsuleBreaks& breaks) const;
    /// The earliest opening time of a complete capsule.
    [[nodiscard]] std::optional<UnixTime> nextOpening() const;

    /// Makes the capsule due at once, as soon as it is complete. False when there is no such capsule or
    /// its record cannot be rewritten.
    bool openNow(const QString& id);
    /// Deletes the capsule with everything in it; reports nothing.
    void remove(const QString& id);
    /// Deletes the items of a capsule that have left it, and forgets them, so that the rest can land
    /// later. Reports nothing.
    void forget(const QString& id, const std::vector<std::int64_t>& indexes);
    /// Deletes incomplete capsules that arrived more than `olderThan` seconds before `now`.
    void cleanUp(UnixTime now, double olderThan);

private:
    [[nodiscard]] std::optional<CapsuleRecord> read(const QString& id) const;
    /// As read(), and sets `unreadable` when the record is there but its bytes cannot be had now.
    [[nodiscard]] std::optional<CapsuleRecord> read(const QString& id, std::error_code& unreadable) const;
    [[nodiscard]] std::vector<CapsuleRecord> listLocked() const;
    void saveLocked(const CapsuleRecord& record);

    std::filesystem::path folder_;
    mutable std::mutex lock_;
};

} // namespace plivok
