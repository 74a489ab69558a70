/*
 * Hands parcels and cards over through one folder per share id, holding handoff.json and, for a
 * parcel, an items folder. Both handOff forms fill a staging folder named after the share with
 * ".part" added, and write renames it into place. entries reads the finished folders back and
 * leaves the good ones where they are, so a reader calls remove once it has taken one over. The
 * object keeps nothing but the root path; all state is on the disk.
 */
#include "kit/parcels/ParcelHandoff.h"

#include "base/Base64Url.h"
#include "base/Json.h"
#include "base/PrivateFile.h"
#include "base/Sha256.h"
#include "kit/identity/DeviceCardError.h"
#include "kit/parcels/ShareId.h"

#include <algorithm>

#include <sys/stat.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

// Holds the bare name, not a path: the reader builds the path again from the entry's own folder.
struct ManifestItem {
    QString name;
    ItemKind kind = ItemKind::file;
    std::int64_t size = 0;
    static auto json()
    {
        return Json::fields(Json::field("name", &ManifestItem::name), Json::field("kind", &ManifestItem::kind),
                            Json::field("size", &ManifestItem::size));
    }
};

// One form serves both kinds of entry. A card present makes it a card; otherwise delivery, origin,
// items and age must all be there for it to count as a parcel, while sent may be missing.
struct Manifest {
    QString share;
    QByteArray from;
    UnixTime handedAt;
    std::optional<QString> delivery;
    std::optional<ParcelFrom> origin;
    std::optional<std::vector<ManifestItem>> items;
    std::optional<double> age;
    std::optional<UnixTime> sent;
    std::optional<QByteArray> card;
    std::optional<QString> via;

    static auto json()
    {
        return Json::fields(
            Json::field("share", &Manifest::share), Json::field("from", &Manifest::from, Json::standardBase64),
            Json::field("handedAt", &Manifest::handedAt), Json::field("delivery", &Manifest::delivery),
            Json::field("origin", &Manifest::origin), Json::field("items", &Manifest::items),
            Json::field("age", &Manifest::age), Json::field("sent", &Manifest::sent),
            Json::field("card", &Manifest::card, Json::standardBase64), Json::field("via", &Manifest::via));
    }
};

/// Written as other platforms' default coders write: dates from 2001, bytes in padded standard base64.
const Json::Options& manifestOptions()
{
    static const Json::Options options{.dates = Json::Dates::referenceSeconds};
    return options;
}

void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

/// The item's place inside `items`, or nothing when the name would put it anywhere else.
std::optional<fs::path> itemPath(const fs::path& items, const QString& name)
{
    // The empty name, "." and ".." would name a folder rather than an item, and a slash would lead
    // into another one.
    if (name.isEmpty() || name.contains(u'/') || name.contains(QChar(0)) || name == u"." || name == u"..")
        return std::nullopt;
    fs::path target = items / name.toStdString();
    // Checks the joined path as well: its last part must be the name itself and its parent the
    // items folder. "photo.jpg" becomes items/photo.jpg and passes. The writer and the reader both
    // go through this check.
    if (target.filename() != fs::path(name.toStdString())
        || target.parent_path().lexically_normal() != items.lexically_normal())
        return std::nullopt;
    return target;
}

void moveFile(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return;
    // A rename cannot cross file systems, so that one error falls back to a copy. The source is
    // removed only after the copy succeeded, as copy_file throws otherwise.
    if (error != std::errc::cross_device_link)
        throw fs::filesystem_error("move", from, to, error);
    fs::copy_file(from, to);
    fs::remove(from);
}

// Runs build on an empty staging folder, writes the manifest it returns and then renames the
// folder to its final name. An entry already there ends the call before build runs.
template <class Build>
void write(const fs::path& root, const QString& share, Build build, const ParcelHandoff& handoff)
{
    if (!isShareId(share))
        throw HandoffError(HandoffError::Case::badShare);
    if (handoff.contains(share))
        return;
    const fs::path staging = root / (share + QStringLiteral(".part")).toStdString();
    const fs::path final = root / share.toStdString();
    // An interrupted earlier hand-off may have left a folder of the same name, whose files must
    // not mix with the new ones.
    removeQuietly(staging);
    fs::create_directories(staging);
    try {
        const Manifest manifest = build(staging);
        // Written after build, so the items are in place before a manifest describes them.
        PrivateFile::write(Json::encode(manifest, manifestOptions()), staging / "handoff.json");
        // contains found no manifest here, so a folder of this name is no valid entry. It has to
        // go, because a rename does not replace a folder that has content.
        removeQuietly(final);
        fs::rename(staging, final);
    } catch (...) {
        removeQuietly(staging);
        throw;
    }
}

} // namespace

const QString& ParcelHandoff::Entry::share() const
{
    if (const auto* parcel = std::get_if<Parcel>(&value))
        return parcel->parcel.share;
    return std::get<Card>(value).share;
}

// The manifest decides, not the folder: a folder without one does not count as handed over. A
// failed check reads as absent.
bool ParcelHandoff::contains(const QString& share) const
{
    std::error_code error;
    return isShareId(share) && fs::exists(root_ / share.toStdString() / "handoff.json", error);
}

void ParcelHandoff::handOff(const ReceivedParcel& parcel, const std::optional<ParcelFrom>& origin, WallTime at) const
{
    if (!isShareId(parcel.share))
        throw HandoffError(HandoffError::Case::badShare);
    // A reader takes over only a parcel that says whom it is from: without that, the moved files would
    // be removed with the entry as broken.
    if (!origin)
        throw HandoffError(HandoffError::Case::noOrigin);
    write(
        root_, parcel.share,
        [&](const fs::path& staging) {
            const fs::path items = staging / "items";
            fs::create_directories(items);
            // The list of items starts empty but present, since the loop below fills it and the
            // reader requires it. Leaving the card unset marks the entry as a parcel.
            Manifest manifest{
                parcel.share, parcel.from, UnixTime::from(at), parcel.delivery, origin, std::vector<ManifestItem>{},
                parcel.age,   parcel.sent, std::nullopt,       std::nullopt};
            for (const ReceivedParcel::Item& item : parcel.items) {
                const auto target = itemPath(items, item.name);
                if (!target)
                    throw HandoffError(HandoffError::Case::badName);
                moveFile(item.url, *target);
                manifest.items->push_back({item.name, item.kind, item.size});
            }
            return manifest;
        },
        *this);
}

QString ParcelHandoff::handOff(const DeviceCard& card, const QByteArray& from, const std::optional<QString>& via,
                               WallTime at) const
{
    const QByteArray json = card.canonicalJSON();
    // The id is the first 16 of the digest's 32 bytes, taken over the sender's key followed by the
    // card. via is not part of it, so the same card arriving again by another way keeps the entry
    // that is already there, with its first via.
    const auto digest = Sha256::hash(from + json);
    const QString id = Base64Url::encode(QByteArrayView(reinterpret_cast<const char*>(digest.data()), 16));
    write(
        root_, id,
        [&](const fs::path&) {
            // The very bytes that were hashed are stored. Setting the card is what makes entries
            // read this as a card.
            return Manifest{id,           from,         UnixTime::from(at), std::nullopt, std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt,       json,         via};
        },
        *this);
    return id;
}

// Reads each share folder, rebuilds its parcel or card and removes those that yield neither. A
// root that cannot be listed gives an empty result.
std::vector<ParcelHandoff::Entry> ParcelHandoff::entries(WallTime now) const
{
    // order is the place in the listing and settles ties between equal hand-off times.
    struct Found {
        UnixTime at;
        std::size_t order;
        Entry entry;
    };
    std::vector<Found> found;
    std::error_code error;
    fs::directory_iterator listing{root_, error};
    if (error)
        return {};
    for (const fs::directory_entry& item : listing) {
        const QString share = QString::fromStdString(item.path().filename().string());
        // Folders with other names are neither read nor removed here.
        if (!isShareId(share))
            continue;
        const fs::path folder = root_ / share.toStdString();
        // A manifest that is there but cannot be read at the moment (an I/O error, a right taken away)
        // leaves its entry for a later reading; only one that is missing or says nothing usable goes.
        std::error_code unreadable;
        const auto bytes = PrivateFile::read(folder / "handoff.json", unreadable);
        if (!bytes && PrivateFile::unreadableNow(unreadable))
            continue;
        std::optional<Entry> entry;
        std::optional<UnixTime> handedAt;
        try {
            const auto manifest =
                bytes ? std::optional{Json::decode<Manifest>(*bytes, manifestOptions())} : std::nullopt;
            // The manifest must name the folder it lies in; one that names another share yields no
            // entry.
            if (manifest && manifest->share == share) {
                handedAt = manifest->handedAt;
                if (manifest->card) {
                    entry = Entry{Card{DeviceCard::fromJson(*manifest->card), manifest->from, manifest->via, share}};
                } else if (manifest->delivery && manifest->origin && manifest->items && manifest->age) {
                    ReceivedParcel parcel;
                    parcel.delivery = *manifest->delivery;
                    parcel.share = share;
                    parcel.from = manifest->from;
                    // One item with a bad name, or without a regular file behind it, drops the
                    // whole parcel; it is never given out in part.
                    bool whole = true;
                    for (const ManifestItem& described : *manifest->items) {
                        const auto path = itemPath(folder / "items", described.name);
                        std::error_code missing;
                        whole = whole && path && fs::is_regular_file(*path, missing);
                        if (!whole)
                            break;
                        parcel.items.push_back({*path, described.name, described.kind, described.size});
                    }
                    // The stored age was true at the hand-off, so the time since then is added.
                    // Age 100 handed over at 1000 and read at 1060 gives 160; if the clock was set
                    // back to 990, the difference counts as 0 and the age stays 100.
                    const double since = UnixTime::from(now).seconds - manifest->handedAt.seconds;
                    parcel.age = *manifest->age + std::max(0.0, since);
                    parcel.sent = manifest->sent;
                    parcel.viaLink = manifest->origin->isLink();
                    if (parcel.viaLink)
                        parcel.signature = manifest->origin->signer();
                    if (whole)
                        entry = Entry{Parcel{std::move(parcel), *manifest->origin}};
                }
            }
        } catch (const JsonError&) {
        } catch (const DeviceCardError&) {
        }
        // Reached with no entry after a missing manifest, a decoding error or a failed check
        // above. Past this point handedAt is set, since it is assigned before any entry is made.
        if (!entry) {
            remove(share);
            continue;
        }
        found.push_back({*handedAt, found.size(), std::move(*entry)});
    }
    std::ranges::sort(found,
                      [](const Found& a, const Found& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    std::vector<Entry> out;
    out.reserve(found.size());
    for (Found& item : found)
        out.push_back(std::move(item.entry));
    return out;
}

void ParcelHandoff::remove(const QString& share) const
{
    // Only a share id is turned into a path, so other text deletes nothing.
    if (isShareId(share))
        removeQuietly(root_ / share.toStdString());
}

void ParcelHandoff::sweep(WallTime now, double olderThan) const
{
    std::error_code error;
    fs::directory_iterator listing{root_, error};
    if (error)
        return;
    // Collected first and deleted after the loop, so the listing does not change while it is being
    // read.
    std::vector<fs::path> stale;
    for (const fs::directory_entry& item : listing) {
        if (!item.path().filename().string().ends_with(".part"))
            continue;
        struct stat info{};
        // lstat looks at the entry itself and does not follow a link.
        if (::lstat(item.path().c_str(), &info) != 0) {
            stale.push_back(item.path());
            continue;
        }
        const double modified = double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
        // Strictly older: with olderThan 3600, a folder last changed exactly 3600 seconds ago
        // stays.
        if (UnixTime::from(now).seconds - modified > olderThan)
            stale.push_back(item.path());
    }
    for (const fs::path& path : stale)
        removeQuietly(path);
}

} // namespace plivok
