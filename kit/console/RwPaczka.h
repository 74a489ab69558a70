#pragma once

#include "kit/console/RwHash.h"
#include "kit/console/RwInteger.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

/// One parcel on its way through the relay, as a card.
struct RwPaczka {
    /// Size, bytes.
    double waga = 0;
    /// Bytes uploaded so far.
    std::optional<double> wgrane;
    std::int64_t rzeczy = 0;
    /// The route, one of the route keys of the traffic report ("own", "contact", "kod" …).
    QString droga;
    /// Age, seconds.
    double wiek = 0;
    /// "wgrywa" while it is being uploaded; its progress is then `wgrane` of `waga`.
    std::optional<QString> stan;
    /// "s3" for the object-storage container; any other value is the server's disk.
    std::optional<QString> magazyn;

    static auto json()
    {
        return Json::fields(Json::field("waga", &RwPaczka::waga), Json::field("wgrane", &RwPaczka::wgrane),
                            Json::field("rzeczy", &RwPaczka::rzeczy, rwInteger), Json::field("droga", &RwPaczka::droga),
                            Json::field("wiek", &RwPaczka::wiek), Json::field("stan", &RwPaczka::stan),
                            Json::field("magazyn", &RwPaczka::magazyn));
    }

    friend bool operator==(const RwPaczka&, const RwPaczka&) = default;
    friend std::size_t qHash(const RwPaczka& item, std::size_t seed = 0) { return rwHash(item, seed); }
};

} // namespace plivok
