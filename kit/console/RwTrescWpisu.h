#pragma once

#include "kit/console/RwHash.h"
#include "kit/console/RwInteger.h"

#include "base/UnixTime.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

/// The readable content of one audit-log entry, held as JSON text inside the entry. Its keys are the
/// field names themselves; nothing converts them.
struct RwTrescWpisu {
    /// The entry's number, its identity in a list.
    std::int64_t n = 0;
    UnixTime at;
    /// Who made it, as the server identifies them, and their name.
    QString kto;
    QString imie;
    /// "zmiana", "zajrzenie", "wejscie", "serwer", or another kind.
    QString rodzaj;
    QString tekst;

    /// The content of an entry's `tresc`; none when it is not JSON or lacks a field, and such an entry is
    /// left out of the readable log (it stays in the chain).
    [[nodiscard]] static std::optional<RwTrescWpisu> read(const QString& tresc);

    static auto json()
    {
        return Json::fields(Json::field("n", &RwTrescWpisu::n, rwInteger), Json::field("at", &RwTrescWpisu::at),
                            Json::field("kto", &RwTrescWpisu::kto), Json::field("imie", &RwTrescWpisu::imie),
                            Json::field("rodzaj", &RwTrescWpisu::rodzaj), Json::field("tekst", &RwTrescWpisu::tekst));
    }

    friend bool operator==(const RwTrescWpisu&, const RwTrescWpisu&) = default;
    friend std::size_t qHash(const RwTrescWpisu& item, std::size_t seed = 0) { return rwHash(item, seed); }
};

} // namespace plivok
