#pragma once

#include "kit/console/RwHash.h"

#include "base/UnixTime.h"

#include <QString>

#include <optional>

namespace plivok {

/// The block now on a reported sender's account.
struct RwBlokada {
    /// The kind of thing blocked, and the blocked value, as the server names them.
    std::optional<QString> rodzaj;
    std::optional<QString> wartosc;
    UnixTime koniec;
    /// The operators' reason.
    QString powod;
    /// The reason the sender is shown: "grozby", "nagie", "oszustwo" or "regulamin"; absent or any other
    /// key reads as "regulamin".
    std::optional<QString> dlaNadawcy;

    static auto json()
    {
        return Json::fields(Json::field("rodzaj", &RwBlokada::rodzaj), Json::field("wartosc", &RwBlokada::wartosc),
                            Json::field("koniec", &RwBlokada::koniec), Json::field("powod", &RwBlokada::powod),
                            Json::field("dlaNadawcy", &RwBlokada::dlaNadawcy));
    }

    friend bool operator==(const RwBlokada&, const RwBlokada&) = default;
    friend std::size_t qHash(const RwBlokada& item, std::size_t seed = 0) { return rwHash(item, seed); }
};

} // namespace plivok
