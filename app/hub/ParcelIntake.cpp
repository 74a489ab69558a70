#include "app/hub/ParcelIntake.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "kit/parcels/ArrivalText.h"
#include "platform/Settings.h"

namespace plivok {

namespace {

const Log log{"skrzynka"};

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
    : place([](ReceivedParcel, ParcelFrom, QString) -> Task<void> {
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
    co_await place(std::move(parcel), *from, words);
    remember(share);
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
