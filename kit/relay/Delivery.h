#pragma once

#include "base/RawValue.h"
#include "base/UnixTime.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace plivok {

/// One parcel waiting in a mailbox, as the relay lists it.
struct Delivery {
    QString id;
    QString share;
    std::int64_t seq = 0;
    /// The sender's public key; empty when the relay sent something that is not base64.
    QByteArray from;
    /// The sealed ticket; empty when the relay sent something that is not base64.
    QByteArray sealed;
    /// Seconds since it arrived, never negative.
    double age = 0;
    /// How it came, such as "link"; passed on unchanged.
    std::optional<QString> via;

    friend bool operator==(const Delivery&, const Delivery&) = default;
};

/// The answer a receiver gives the relay about a delivery.
enum class DeliveryResult { received, rejected };

constexpr auto rawValues(DeliveryResult)
{
    return std::array{std::pair{DeliveryResult::received, std::string_view{"received"}},
                      std::pair{DeliveryResult::rejected, std::string_view{"rejected"}}};
}

/// The relay's answer to a new parcel.
struct CreatedParcel {
    /// Authorises the parcel's object uploads and its later requests. A secret.
    QString upload;
    QString delivery;
    UnixTime expiresAt;

    friend bool operator==(const CreatedParcel&, const CreatedParcel&) = default;
};

/// Where a sent parcel stands on the relay.
enum class ParcelState { uploading, waiting, received, rejected, abandoned, expired };

constexpr auto rawValues(ParcelState)
{
    return std::array{std::pair{ParcelState::uploading, std::string_view{"uploading"}},
                      std::pair{ParcelState::waiting, std::string_view{"waiting"}},
                      std::pair{ParcelState::received, std::string_view{"received"}},
                      std::pair{ParcelState::rejected, std::string_view{"rejected"}},
                      std::pair{ParcelState::abandoned, std::string_view{"abandoned"}},
                      std::pair{ParcelState::expired, std::string_view{"expired"}}};
}

} // namespace plivok
