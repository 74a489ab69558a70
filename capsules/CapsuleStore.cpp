#include "capsules/CapsuleStore.h"

#include "base/PrivateFile.h"
#include "kit/model/FileNames.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace plivok {

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

const char* const recordName = "kapsula.json";

const Json::Options& written()
{
    static const Json::Options options{.sortedKeys = true};
    return options;
}

fs::path named(const fs::path& folder, const QString& name)
{
    return folder / name.toStdString();
}

void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

bool sameTime(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

/// As keep writes it: the item's index in decimal, "/", one name that stays in the index's folder.
bool isItemPath(const CapsuleRecord::File& file)
{
    const QString index = QString::number(file.index);
    if (file.index < 0 || !file.path.startsWith(index + u'/'))
        return false;
    return FileNames::isOneEntry(QStringView(file.path).sliced(index.size() + 1));
}

} // namespace

std::optional<CapsuleRecord> CapsuleStore::read(const QString& id) const
{
    std::error_code ignored;
    return read(id, ignored);
}

std::optional<CapsuleRecord> CapsuleStore::read(const QString& id, std::error_code& unreadable) const
{
    const auto refuse = [&](const QString& why) -> std::optional<CapsuleRecord> {
        if (onRefused)
            onRefused(id, why);
        return std::nullopt;
    };
    const auto bytes = PrivateFile::read(named(folder_, id) / recordName, unreadable);
    // Only a record that is there and cannot be read now counts as unreadable; one missing, or no plain
    // file, is as good as none.
    if (!PrivateFile::unreadableNow(unreadable))
        unreadable.clear();
    if (!bytes && unreadable)
        return refuse(u"nie można go teraz odczytać (%1)"_s.arg(QString::fromStdString(unreadable.message())));
    if (!bytes)
        return std::nullopt;
    CapsuleRecord record;
    try {
        record = Json::decode<CapsuleRecord>(*bytes);
    } catch (const JsonError&) {
        return refuse(u"nie jest poprawnym zapisem kapsuły"_s);
    }
    // The record is read as if a stranger wrote it: it names only its own folder and the files in it.
    if (record.id != id)
        return refuse(u"jego id nie jest nazwą folderu"_s);
    if (!std::ranges::all_of(record.files, isItemPath))
        return refuse(u"ścieżka rzeczy wychodzi poza folder kapsuły"_s);
    return record;
}

void CapsuleStore::saveLocked(const CapsuleRecord& record)
{
    PrivateFile::write(Json::encode(record, written()), named(folder_, record.id) / recordName);
}

void CapsuleStore::save(const CapsuleRecord& record)
{
    const std::lock_guard held(lock_);
    saveLocked(record);
}

CapsuleRecord CapsuleStore::keep(const fs::path& file, const ItemHeader& header, const CapsuleTerm& term,
                                 UnixTime arrived)
{
    if (!CapsuleTerm::isValidID(term.capsule))
        throw CapsuleStoreError(CapsuleStoreError::Case::badTerm);
    const std::lock_guard held(lock_);
    const auto capsuleFolder = named(folder_, term.capsule);
    fs::create_directories(capsuleFolder);

    // A record that cannot be read now may list items already kept: it is never written over as if new.
    std::error_code unreadable;
    auto stored = read(term.capsule, unreadable);
    if (unreadable)
        throw fs::filesystem_error("cannot read the capsule record", capsuleFolder / recordName, unreadable);
    CapsuleRecord record = std::move(stored).value_or(CapsuleRecord{
        .id = term.capsule,
        .at = term.at,
        .sit = term.sit,
        .count = term.count,
        .since = term.since,
        .arrived = arrived,
        .files = {},
    });
    // A capsule the phone released has its time rewritten here; its remaining items still carry the
    // original term, so only the count can tell them apart from another capsule's.
    const bool matches =
        record.count == term.count && (record.isReleased() || (record.sit == term.sit && sameTime(record.at, term.at)));
    if (!matches)
        throw CapsuleStoreError(CapsuleStoreError::Case::mismatch);

    const auto index = std::to_string(term.index);
    const auto itemFolder = capsuleFolder / index;
    fs::create_directories(itemFolder);
    const QString name = FileNames::safe(header.name);
    const auto target = named(itemFolder, name);
    const QString path = QString::fromStdString(index) + u'/' + name;

    // The new file is complete beside the old one before it takes the name in one step.
    const auto temporary = PrivateFile::temporaryFor(target);
    PrivateFile::publishNoReplace(file, temporary);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::error_code error(errno, std::generic_category());
        try {
            PrivateFile::publishNoReplace(temporary, file);
        } catch (const PrivateFileError&) {
            removeQuietly(temporary);
        }
        throw fs::filesystem_error("cannot put the capsule item in place", target, error);
    }
    std::error_code ignored;
    if (fs::is_empty(file.parent_path(), ignored) && !ignored)
        fs::remove(file.parent_path(), ignored);

    std::vector<QString> replaced;
    for (const auto& old : record.files)
        if (old.index == term.index && old.path != path)
            replaced.push_back(old.path);
    std::erase_if(record.files, [&](const CapsuleRecord::File& old) { return old.index == term.index; });
    record.files.push_back({term.index, header, path});
    std::ranges::sort(record.files, {}, &CapsuleRecord::File::index); // one entry per index
    saveLocked(record);
    // Only now that the record no longer names them.
    for (const auto& old : replaced)
        removeQuietly(named(capsuleFolder, old));
    return record;
}

std::vector<CapsuleRecord> CapsuleStore::listLocked() const
{
    std::vector<CapsuleRecord> records;
    std::error_code error;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        const QString name = QString::fromStdString(it->path().filename().string());
        if (!CapsuleTerm::isValidID(name))
            continue;
        if (auto record = read(name))
            records.push_back(std::move(*record));
    }
    // The folder's own order means nothing, so the id settles what time and arrival leave equal.
    std::ranges::sort(records, [](const CapsuleRecord& a, const CapsuleRecord& b) {
        if (a.at.has_value() != b.at.has_value())
            return a.at.has_value();
        if (a.at && *a.at != *b.at)
            return *a.at < *b.at;
        if (a.arrived.seconds != b.arrived.seconds)
            return a.arrived.seconds < b.arrived.seconds;
        return a.id < b.id;
    });
    return records;
}

std::vector<CapsuleRecord> CapsuleStore::list() const
{
    const std::lock_guard held(lock_);
    return listLocked();
}

std::vector<CapsuleStore::Item> CapsuleStore::items(const CapsuleRecord& record) const
{
    std::vector<Item> items;
    items.reserve(record.files.size());
    const auto capsuleFolder = named(folder_, record.id);
    for (const auto& file : record.files)
        items.emplace_back(file.header, named(capsuleFolder, file.path));
    return items;
}

std::vector<CapsuleRecord> CapsuleStore::due(UnixTime now, bool present, const CapsuleBreaks& breaks) const
{
    if (!present)
        return {};
    auto records = list();
    std::erase_if(records, [&](const CapsuleRecord& record) {
        if (!record.isComplete())
            return true;
        if (record.sit)
            return !breaks.returned(record.arrived);
        return record.at && *record.at > now.seconds;
    });
    return records;
}

std::optional<UnixTime> CapsuleStore::nextOpening() const
{
    std::optional<UnixTime> earliest;
    for (const auto& record : list())
        if (record.isComplete() && record.at && (!earliest || *record.at < earliest->seconds))
            earliest = UnixTime{*record.at};
    return earliest;
}

bool CapsuleStore::openNow(const QString& id)
{
    if (!CapsuleTerm::isValidID(id))
        return false;
    const std::lock_guard held(lock_);
    auto record = read(id);
    if (!record)
        return false;
    record->at = CapsuleRecord::releasedAt;
    record->sit = false;
    try {
        saveLocked(*record);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void CapsuleStore::remove(const QString& id)
{
    if (!CapsuleTerm::isValidID(id))
        return;
    const std::lock_guard held(lock_);
    removeQuietly(named(folder_, id));
}

void CapsuleStore::forget(const QString& id, const std::vector<std::int64_t>& indexes)
{
    if (!CapsuleTerm::isValidID(id))
        return;
    const std::lock_guard held(lock_);
    auto record = read(id);
    if (!record)
        return;
    const std::set<std::int64_t> gone(indexes.begin(), indexes.end());
    std::erase_if(record->files, [&](const CapsuleRecord::File& file) { return gone.contains(file.index); });
    std::set<std::int64_t> left;
    for (const auto& file : record->files)
        left.insert(file.index);
    if (left.empty()) {
        removeQuietly(named(folder_, id));
        return;
    }
    // What is left is the whole capsule now, so it stays due.
    record->count = std::int64_t(left.size());
    try {
        saveLocked(*record);
    } catch (const std::exception&) {
        return; // the old record still lists the landed items; the next landing tells they are gone
    }
    for (const auto index : gone)
        removeQuietly(named(folder_, id) / std::to_string(index));
}

void CapsuleStore::cleanUp(UnixTime now, double olderThan)
{
    for (const auto& record : list()) {
        if (record.isComplete() || !(now.seconds - record.arrived.seconds > olderThan)
            || !CapsuleTerm::isValidID(record.id))
            continue;
        const std::lock_guard held(lock_);
        removeQuietly(named(folder_, record.id));
    }
}

} // namespace plivok
