/*
 * Builds entries for the outgoing list and reads and writes their ids as JSON text.
 */
#include "kit/parcels/OutgoingParcel.h"

namespace plivok {

OutgoingParcel::OutgoingParcel(QUuid id, QString folder, DeviceCard to, bool isPerson, std::optional<QString> targetID,
                               QString title, std::vector<File> files, UnixTime createdAt)
    : id(id),
      folder(std::move(folder)),
      to(std::move(to)),
      isPerson(isPerson),
      targetID(std::move(targetID)),
      title(std::move(title)),
      files(std::move(files)),
      createdAt(createdAt)
{
}

// Copies the recipient's target, title and files under a fresh id. Parcel, phase and receipt start
// at their defaults, so the new entry is encrypting again.
OutgoingParcel OutgoingParcel::retargeted(DeviceCard card, UnixTime at) const
{
    return {QUuid::createUuid(), folder, std::move(card), isPerson, targetID, title, files, at};
}

QUuid OutgoingParcel::UuidCodec::read(const Json::Value& value, Json::Reader& reader) const
{
    const QString text = Json::Codec<QString>::read(value, reader);
    const QUuid id = QUuid::fromString(text);
    // The length refuses the braced form, which fromString accepts. Text that does not parse gives
    // the null id, so that is refused too.
    if (text.size() != 36 || id.isNull())
        reader.fail(JsonError::Case::corrupted, QStringLiteral("not a UUID"));
    return id;
}

Json::Value OutgoingParcel::UuidCodec::write(const QUuid& id, const Json::Writer&) const
{
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

} // namespace plivok
