#include "app/hub/ParcelIntake.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "base/UnixTime.h"
#include "kit/parcels/ArrivalText.h"
#include "platform/Settings.h"

namespace plivok {

namespace {

constexpr Log log{"skrzynka"};

const char* caseText(PostboxError::Case which)
{
    switch (which) {
    case PostboxError::Case::stillPlacing:
        return "the parcel is being placed";
    case PostboxError::Case::senderGone:
        return "the parcel's sender is unknown";
    case PostboxError::Case::noPlace:
        return "nothing takes parcels now";
    }
    return "the parcel was not taken";
}

} // namespace

PostboxError::PostboxError(Case which) : std::runtime_error(caseText(which)), which_(which) {}

ParcelIntake::ParcelIntake(Settings& settings, Clock& clock, LookUp lookUp)
    : place([](ReceivedParcel, ParcelFrom, QString, std::optional<WallTime>) -> Task<void> {
          throw PostboxError(PostboxError::Case::noPlace);
          co_return;
      }),
      settings_(settings),
      clock_(clock),
      lookUp_(std::move(lookUp))
{
    try {
        if (const auto stored = settings_.value(settingsKey)) {
            const std::string text = stored->dump();
            delivered_ = DeliveredShares::decode(QByteArrayView(text.data(), qsizetype(text.size())), clock_.now());
        }
    } catch (const std::exception&) {
        delivered_ = {}; // an unreadable memory only means a parcel may be offered again
    }
    const std::int64_t now = UnixTime::from(clock_.now()).floorSeconds();
    if (const auto stored = settings_.value(placingKey); stored && stored->is_object()) {
        for (const auto& [hash, began] : stored->items()) {
            const QString key = QString::fromStdString(hash);
            // A share delivered since counts as delivered; one begun long ago is not offered any more.
            if (!began.is_number_integer() || std::ranges::find(delivered_.hashes, key) != delivered_.hashes.end())
                continue;
            const auto at = began.get<std::int64_t>();
            if (at <= now && at >= now - DeliveredShares::keepSeconds)
                begun_[key] = at;
        }
    }
}

std::optional<WallTime> ParcelIntake::begun(const QString& share) const
{
    const auto found = begun_.find(DeliveredShares::hash(share));
    if (found == begun_.end())
        return std::nullopt;
    return UnixTime{double(found->second)}.wall();
}

void ParcelIntake::saveBegun()
{
    nlohmann::json record = nlohmann::json::object();
    for (const auto& [hash, at] : begun_)
        record[hash.toStdString()] = at;
    try {
        settings_.setValue(placingKey, std::move(record));
    } catch (const std::exception& error) {
        // Without it a placing cut short may land a second copy after a restart, as it always could.
        log.error("pamięć paczek: zapis nie wyszedł (%1)", QString::fromUtf8(error.what()));
    }
}

QString ParcelIntake::label(const ParcelFrom& from)
{
    switch (from.which()) {
    case ParcelFrom::Case::device:
        switch (from.kind()) {
        case DeviceKind::iphone:
            return tx("Z iPhone'a");
        case DeviceKind::ipad:
            return tx("Z iPada");
        case DeviceKind::mac:
            return tx("Z Maca");
        case DeviceKind::agent:
            return tx("Od agenta");
        }
        break;
    case ParcelFrom::Case::person:
        return tx("Od: %@", from.name());
    case ParcelFrom::Case::agent:
        return tx("Od agenta: %@", from.name());
    case ParcelFrom::Case::link:
        return ArrivalText::sender(from);
    }
    return ArrivalText::sender(from);
}

Task<void> ParcelIntake::deliver(ReceivedParcel parcel)
{
    const QString share = parcel.share;
    // Up to the insertion below nothing suspends, so of two hand-overs of one share the second always
    // finds it placing or delivered.
    if (delivered_.contains(share))
        co_return;
    if (placing_.contains(share))
        throw PostboxError(PostboxError::Case::stillPlacing);
    const auto from = lookUp_(parcel.from);
    if (!from)
        throw PostboxError(PostboxError::Case::senderGone);
    placing_.insert(share);
    struct Release {
        QSet<QString>& placing;
        QString share;
        ~Release() { placing.remove(share); }
    } release{placing_, share};
    const QString words = label(*from);
    // Written down before anything moves and kept when the placing fails, which may have landed part of
    // it: only a delivered share leaves the record.
    const auto resumed = begun(share);
    if (!resumed) {
        begun_[DeliveredShares::hash(share)] = UnixTime::from(clock_.now()).floorSeconds();
        saveBegun();
    }
    co_await place(std::move(parcel), *from, words, resumed);
    remember(share);
    // On disk it goes with the next record; until then the delivered memory answers first.
    begun_.erase(DeliveredShares::hash(share));
}

void ParcelIntake::remember(const QString& share)
{
    delivered_.insert(share, clock_.now());
    try {
        const QByteArray bytes = delivered_.encode();
        settings_.setValue(settingsKey, nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size()));
    } catch (const std::exception& error) {
        // The share counts as placed in memory; only a restart could offer it again.
        log.error("pamięć paczek: zapis nie wyszedł (%1)", QString::fromUtf8(error.what()));
    }
}

} // namespace plivok
