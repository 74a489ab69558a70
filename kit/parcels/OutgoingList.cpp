/*
 * Keeps the list of sendings as a small state machine held in memory. An entry is added while
 * encrypting, attach gives it a parcel and moves it to uploading, and from there upload events
 * through apply and relay states through update bring it to waiting, received or failed.
 * Operations on an entry return a copy of it when they changed it and nothing otherwise, so a
 * caller can tell news from repetition. Upload fractions lie beside the entries, keyed by share,
 * and are dropped when the upload ends. The file functions are static and touch none of this
 * state.
 */
#include "kit/parcels/OutgoingList.h"

#include "base/PrivateFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

using Phase = OutgoingParcel::Phase;

// Reading and writing share these options, so a date saved as Unix seconds is read back as Unix
// seconds.
const Json::Options& fileOptions()
{
    static const Json::Options options{.dates = Json::Dates::unixSeconds};
    return options;
}

} // namespace

const OutgoingParcel* OutgoingList::entry(const QUuid& id) const
{
    const auto found = std::ranges::find(entries_, id, &OutgoingParcel::id);
    return found == entries_.end() ? nullptr : &*found;
}

OutgoingParcel* OutgoingList::find(const QUuid& id)
{
    const auto found = std::ranges::find(entries_, id, &OutgoingParcel::id);
    return found == entries_.end() ? nullptr : &*found;
}

OutgoingParcel* OutgoingList::findShare(const QString& share)
{
    // An entry without a parcel has no share and never matches. If two entries carried the same
    // share, the newer one would be found, as it stands first.
    const auto found =
        std::ranges::find_if(entries_, [&](const OutgoingParcel& e) { return e.parcel && e.parcel->share == share; });
    return found == entries_.end() ? nullptr : &*found;
}

double OutgoingList::progress(const QUuid& id) const
{
    const OutgoingParcel* found = entry(id);
    if (!found || !found->parcel)
        return 0;
    return progress_.value(found->parcel->share, 0);
}

std::vector<OutgoingParcel> OutgoingList::add(OutgoingParcel entry)
{
    entries_.insert(entries_.begin(), std::move(entry));
    std::vector<OutgoingParcel> removed;
    // Only received and failed entries give way, the oldest first. With 21 entries of which the
    // last two are received, the last one goes and 20 remain; with 21 active ones nothing goes and
    // the list stays over its limit.
    while (qsizetype(entries_.size()) > limit) {
        const auto oldest = std::find_if(entries_.rbegin(), entries_.rend(), [](const OutgoingParcel& e) {
            return e.phase == Phase::received || e.phase == Phase::failed;
        });
        if (oldest == entries_.rend())
            break;
        removed.push_back(std::move(*oldest));
        // The base of a reverse iterator points one place after its element, so it is advanced by
        // one first to erase the very entry that was just moved out.
        entries_.erase(std::next(oldest).base());
    }
    return removed;
}

bool OutgoingList::attach(const SentParcel& parcel, const QUuid& id)
{
    OutgoingParcel* found = find(id);
    if (!found || found->phase != Phase::encrypting)
        return false;
    // Parcel and phase must both be set before the held reports are replayed: apply finds the
    // entry by its parcel's share and ignores every phase but uploading.
    found->parcel = parcel;
    found->phase = Phase::uploading;
    std::vector<Event> mine;
    std::erase_if(early_, [&](const Early& early) {
        if (early.share != parcel.share)
            return false;
        mine.push_back(early.event);
        return true;
    });
    // Replayed in the order they came. Held fractions 0.4 and 1 leave the entry in waiting, so it
    // may already be past uploading when this returns true.
    for (const Event& event : mine)
        (void)apply(event, parcel.share);
    return true;
}

std::optional<OutgoingParcel> OutgoingList::apply(const Event& event, const QString& share)
{
    OutgoingParcel* found = findShare(share);
    if (!found) {
        // The report may have overtaken attach, so it is held for it. Only the latest eight are
        // kept: a ninth pushes out the first, whichever share it belongs to.
        early_.push_back({share, event});
        if (qsizetype(early_.size()) > earlyLimit)
            early_.erase(early_.begin(), early_.end() - earlyLimit);
        return std::nullopt;
    }
    // A late report cannot move an entry that is already waiting, received or failed.
    if (found->phase != Phase::uploading)
        return std::nullopt;
    switch (event.which) {
    case Event::Case::progress: {
        const double x = event.fraction;
        // A full fraction ends the upload but not the sending: the recipient still has to fetch
        // the parcel.
        if (x >= 1) {
            found->phase = Phase::waiting;
            progress_.remove(share);
            break;
        }
        const auto stored = progress_.constFind(share);
        // Progress only grows. After 0.5 a report of 0.3 or another 0.5 changes nothing, and a
        // first report of 0 is not stored, since 0 is what progress gives anyway.
        const bool accepted = stored != progress_.constEnd() ? x > *stored : x > 0;
        if (std::isnan(x) || !accepted)
            return std::nullopt;
        progress_.insert(share, x);
        break;
    }
    case Event::Case::failed:
        found->phase = Phase::failed;
        found->stalled.reset();
        progress_.remove(share);
        break;
    case Event::Case::stalled:
        found->phase = Phase::failed;
        // This mark is what sets a resumable failure apart from a final one.
        found->stalled = true;
        progress_.remove(share);
        break;
    }
    return *found;
}

std::optional<OutgoingParcel> OutgoingList::fail(const QUuid& id)
{
    OutgoingParcel* found = find(id);
    // Covers failures before a parcel exists; once attach has run, failures arrive through apply
    // or update.
    if (!found || found->phase != Phase::encrypting)
        return std::nullopt;
    found->phase = Phase::failed;
    return *found;
}

std::optional<OutgoingParcel> OutgoingList::resume(const QUuid& id)
{
    OutgoingParcel* found = find(id);
    if (!found || !found->isResumable())
        return std::nullopt;
    // The stall removed the stored fraction, so the resumed upload may report from any positive
    // value again, even below where it stopped.
    found->phase = Phase::uploading;
    found->stalled.reset();
    return *found;
}

std::optional<OutgoingParcel> OutgoingList::update(const QUuid& id, ParcelState state, UnixTime at)
{
    OutgoingParcel* found = find(id);
    // The same condition as in watched. A received or failed entry keeps its phase whatever the
    // relay says later.
    if (!found || !found->parcel || (found->phase != Phase::uploading && found->phase != Phase::waiting))
        return std::nullopt;
    switch (state) {
    case ParcelState::uploading:
        // The relay's uploading is no news for an uploading entry and must not take a waiting one
        // back.
        return std::nullopt;
    case ParcelState::waiting:
        if (found->phase == Phase::waiting)
            return std::nullopt;
        // The relay can know that the upload is complete before the local report of fraction 1
        // arrives.
        found->phase = Phase::waiting;
        break;
    case ParcelState::received:
        found->phase = Phase::received;
        // Starts the linger time that sweep measures.
        found->receivedAt = at;
        break;
    case ParcelState::rejected:
    case ParcelState::abandoned:
    case ParcelState::expired:
        found->phase = Phase::failed;
        break;
    }
    progress_.remove(found->parcel->share);
    return *found;
}

std::optional<OutgoingParcel> OutgoingList::remove(const QUuid& id)
{
    const auto found = std::ranges::find(entries_, id, &OutgoingParcel::id);
    if (found == entries_.end())
        return std::nullopt;
    // Moved out before the erase, because its share is still needed to drop the stored fraction.
    OutgoingParcel removed = std::move(*found);
    entries_.erase(found);
    if (removed.parcel)
        progress_.remove(removed.parcel->share);
    return removed;
}

std::vector<OutgoingParcel> OutgoingList::sweep(UnixTime now)
{
    std::vector<OutgoingParcel> removed;
    std::erase_if(entries_, [&](OutgoingParcel& entry) {
        // With a linger of 10, a receipt at second 100 stays at 109 and goes at 110. A received
        // entry without a receipt time goes at the first sweep.
        const bool old = entry.phase == Phase::received
                         && (!entry.receivedAt || now.seconds - entry.receivedAt->seconds >= receivedLinger);
        if (old)
            removed.push_back(std::move(entry));
        return old;
    });
    return removed;
}

std::vector<OutgoingParcel> OutgoingList::watched() const
{
    std::vector<OutgoingParcel> out;
    for (const OutgoingParcel& entry : entries_)
        if (entry.parcel && (entry.phase == Phase::uploading || entry.phase == Phase::waiting))
            out.push_back(entry);
    return out;
}

std::set<QString> OutgoingList::liveShares() const
{
    std::set<QString> shares;
    // Stalled failures count as live because resume can send them on under the same share.
    // isActive compares phases by their order in the enum, so a new phase must be placed with
    // care.
    for (const OutgoingParcel& entry : entries_)
        if (entry.parcel
            && (OutgoingParcel::isActive(entry.phase) || (entry.phase == Phase::failed && entry.stalled == true)))
            shares.insert(entry.parcel->share);
    return shares;
}

bool OutgoingList::lasts(const OutgoingParcel& entry)
{
    // An encrypting entry has no upload to return to after a restart. Uploading, waiting and
    // received ones need their parcel, while a failed one is kept even without it.
    return entry.phase != Phase::encrypting && (entry.parcel || entry.phase == Phase::failed);
}

std::vector<OutgoingParcel> OutgoingList::lasting() const
{
    std::vector<OutgoingParcel> out;
    std::ranges::copy_if(entries_, std::back_inserter(out), &OutgoingList::lasts);
    return out;
}

OutgoingList::Loaded OutgoingList::load(const std::filesystem::path& file)
{
    std::error_code error;
    // A file that does not exist is an empty list, not an error. If the check itself fails,
    // opening the file decides.
    if (!std::filesystem::exists(file, error) && !error)
        return std::vector<OutgoingParcel>{};
    QFile input{QString::fromStdString(file.string())};
    if (!input.open(QIODevice::ReadOnly))
        return Unreadable{QStringLiteral("odczyt")};
    const QByteArray bytes = input.readAll();
    // readAll returns what it got even when it stopped on an error, so a partial read is told
    // apart here.
    if (input.error() != QFileDevice::NoError)
        return Unreadable{QStringLiteral("odczyt")};
    Json::Value document;
    try {
        document = Json::parse(bytes, fileOptions());
    } catch (const JsonError&) {
        return Unreadable{QStringLiteral("format")};
    }
    if (!document.is_array())
        return Unreadable{QStringLiteral("format")};
    std::vector<OutgoingParcel> entries;
    for (const Json::Value& element : document) {
        try {
            OutgoingParcel entry = Json::fromValue<OutgoingParcel>(element, fileOptions());
            // Filtered again on reading, so a file that holds an encrypting entry still loads
            // without it.
            if (lasts(entry))
                entries.push_back(std::move(entry));
        } catch (const std::exception&) {
        }
    }
    return entries;
}

// Writes just what it is given, without filtering; lasting() yields the entries that load would
// keep.
void OutgoingList::save(const std::vector<OutgoingParcel>& entries, const std::filesystem::path& file)
{
    Json::Value array = Json::Value::array();
    for (const OutgoingParcel& entry : entries)
        array.push_back(Json::toValue(entry, fileOptions()));
    PrivateFile::write(Json::dump(array, fileOptions()), file);
}

} // namespace plivok
