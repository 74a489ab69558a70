#pragma once

#include "kit/console/RwHash.h"
#include "kit/console/RwInteger.h"

#include "base/UnixTime.h"

#include <QString>

#include <cstdint>

namespace plivok {

/// One short line of the server's log; `n` is its identity in a list.
struct RwWpisKrotki {
    std::int64_t n = 0;
    UnixTime at;
    /// The operator who did it.
    QString imie;
    QString rodzaj;
    QString tekst;

    static auto json()
    {
        return Json::fields(Json::field("n", &RwWpisKrotki::n, rwInteger), Json::field("at", &RwWpisKrotki::at),
                            Json::field("imie", &RwWpisKrotki::imie), Json::field("rodzaj", &RwWpisKrotki::rodzaj),
                            Json::field("tekst", &RwWpisKrotki::tekst));
    }

    friend bool operator==(const RwWpisKrotki&, const RwWpisKrotki&) = default;
    friend std::size_t qHash(const RwWpisKrotki& item, std::size_t seed = 0) { return rwHash(item, seed); }
};

} // namespace plivok
