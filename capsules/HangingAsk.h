#pragma once

#include "base/Json.h"
#include "base/ReferenceTime.h"
#include "capsules/AskNote.h"
#include "kit/identity/ParcelFrom.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace plivok {

/// A request that the asked device holds until its owner answers it or its time runs out. Its dates count
/// from 2001, as the shelf file writes them.
struct HangingAsk {
    AskNote note;
    /// The sender key of the parcel that brought it: byte-equal keys are the same asking device.
    QByteArray from;
    ParcelFrom asker = ParcelFrom::link(std::nullopt);
    ReferenceTime arrived;
    /// When its sender sent it, if known.
    std::optional<ReferenceTime> sent;
    ReferenceTime deadline;
    /// The delivery that brought it, if any.
    std::optional<QString> delivery;

    /// True from the deadline on.
    [[nodiscard]] bool isExpired(ReferenceTime now) const { return now >= deadline; }
    /// Seconds until the deadline, never below 0.
    [[nodiscard]] double remaining(ReferenceTime now) const;
    /// The share of its waiting time still left: 1 at arrival, 0 at the deadline.
    [[nodiscard]] double remainingFraction(ReferenceTime now) const;

    /// A sender has no empty value to fall back on, so it is read as a required field of its own.
    struct AskerField {
        ParcelFrom readField(const Json::Value* value, Json::Reader& reader) const
        {
            if (value == nullptr)
                reader.fail(JsonError::Case::missing);
            if (value->is_null())
                reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
            return Json::Codec<ParcelFrom>::read(*value, reader);
        }
        std::optional<Json::Value> writeField(const ParcelFrom& from, const Json::Writer& writer) const
        {
            return Json::Codec<ParcelFrom>::write(from, writer);
        }
    };

    static auto json()
    {
        return Json::fields(
            Json::field("note", &HangingAsk::note), Json::field("from", &HangingAsk::from, Json::standardBase64),
            Json::field("asker", &HangingAsk::asker, AskerField{}), Json::field("arrived", &HangingAsk::arrived),
            Json::field("sent", &HangingAsk::sent), Json::field("deadline", &HangingAsk::deadline),
            Json::field("delivery", &HangingAsk::delivery));
    }

    friend bool operator==(const HangingAsk&, const HangingAsk&) = default;
};

} // namespace plivok
