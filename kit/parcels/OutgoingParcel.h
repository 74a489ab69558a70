#pragma once

#include "base/Json.h"
#include "base/RawValue.h"
#include "base/UnixTime.h"
#include "kit/identity/DeviceCard.h"
#include "kit/model/ItemKind.h"
#include "kit/parcels/SentParcel.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace plivok {

/// One sending of a set of files to one recipient device, from its preparation until the recipient has it
/// or it failed.
struct OutgoingParcel {
    enum class Phase { encrypting, uploading, waiting, received, failed };

    struct File {
        QString path;
        QString name;
        ItemKind kind = ItemKind::file;

        static auto json()
        {
            return Json::fields(Json::field("path", &File::path), Json::field("name", &File::name),
                                Json::field("kind", &File::kind));
        }
        friend bool operator==(const File&, const File&) = default;
    };

    /// Written upper case in its 36-character form; read in either case.
    struct UuidCodec {
        QUuid read(const Json::Value& value, Json::Reader& reader) const;
        Json::Value write(const QUuid& id, const Json::Writer&) const;
    };

    QUuid id;
    /// The entry's working folder, carried for its driver and never read here.
    QString folder;
    DeviceCard to;
    bool isPerson = false;
    std::optional<QString> targetID;
    QString title;
    std::vector<File> files;
    /// Present once the relay has the parcel; its share matches upload reports to the entry.
    std::optional<SentParcel> parcel;
    Phase phase = Phase::encrypting;
    UnixTime createdAt;
    std::optional<UnixTime> receivedAt;
    /// True while the entry is a failure that can be resumed; never false.
    std::optional<bool> stalled;

    OutgoingParcel() = default;
    OutgoingParcel(QUuid id, QString folder, DeviceCard to, bool isPerson, std::optional<QString> targetID,
                   QString title, std::vector<File> files, UnixTime createdAt);

    /// A new entry of the same sending for another device of the recipient.
    [[nodiscard]] OutgoingParcel retargeted(DeviceCard card, UnixTime at) const;

    [[nodiscard]] static bool isActive(Phase phase) { return phase <= Phase::waiting; }
    [[nodiscard]] bool isResumable() const { return phase == Phase::failed && stalled == true && parcel.has_value(); }

    static auto json()
    {
        return Json::fields(
            Json::field("id", &OutgoingParcel::id, UuidCodec{}), Json::field("folder", &OutgoingParcel::folder),
            Json::field("to", &OutgoingParcel::to), Json::field("isPerson", &OutgoingParcel::isPerson),
            Json::field("targetID", &OutgoingParcel::targetID), Json::field("title", &OutgoingParcel::title),
            Json::field("files", &OutgoingParcel::files), Json::field("parcel", &OutgoingParcel::parcel),
            Json::field("phase", &OutgoingParcel::phase), Json::field("createdAt", &OutgoingParcel::createdAt),
            Json::field("receivedAt", &OutgoingParcel::receivedAt), Json::field("stalled", &OutgoingParcel::stalled));
    }

    friend bool operator==(const OutgoingParcel&, const OutgoingParcel&) = default;
};

constexpr auto rawValues(OutgoingParcel::Phase)
{
    using Phase = OutgoingParcel::Phase;
    return std::array{std::pair{Phase::encrypting, std::string_view{"encrypting"}},
                      std::pair{Phase::uploading, std::string_view{"uploading"}},
                      std::pair{Phase::waiting, std::string_view{"waiting"}},
                      std::pair{Phase::received, std::string_view{"received"}},
                      std::pair{Phase::failed, std::string_view{"failed"}}};
}

} // namespace plivok
