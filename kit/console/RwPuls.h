#pragma once

#include "kit/console/RwInteger.h"

#include "base/UnixTime.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

/// The light pulse polled between full refreshes, for the popover, the window header and the badges.
struct RwPuls {
    /// Requests per second now.
    std::optional<double> zapS;
    /// 95th-percentile response time, milliseconds.
    std::optional<double> p95;
    /// Share of 5xx answers, percent.
    std::optional<double> bledyProc;
    /// A further live figure of the server; kept, and read nowhere.
    std::optional<double> akt;
    /// The parcel relay answers.
    bool relay = false;
    /// Badge counts keyed by a screen's raw name; no key, no badge.
    std::map<QString, std::int64_t> odznaki;
    /// Alarm keys in the server's order ("serwer", "bledy", "dysk", "kopia", "dowody" or others).
    std::vector<QString> alarmy;
    /// The server's clock when it answered.
    UnixTime teraz;

    static auto json()
    {
        return Json::fields(Json::field("zapS", &RwPuls::zapS), Json::field("p95", &RwPuls::p95),
                            Json::field("bledyProc", &RwPuls::bledyProc), Json::field("akt", &RwPuls::akt),
                            Json::field("relay", &RwPuls::relay),
                            Json::field("odznaki", &RwPuls::odznaki, rwIntegerMap),
                            Json::field("alarmy", &RwPuls::alarmy), Json::field("teraz", &RwPuls::teraz));
    }
};

} // namespace plivok
