#pragma once

#include "kit/console/RwHash.h"
#include "kit/console/RwInteger.h"

#include "base/UnixTime.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

/// One list of @names: "nowe" (registered in the last 7 days), "zgloszone" (with open reports),
/// "zastrzezone" (reserved forms) or "podobne" (look-alikes of older or reserved names).
struct RwNazwy {
    /// One row of a list; which fields come depends on the list.
    struct Pozycja {
        /// Without "@"; absent on rows of reserved forms, which name a written form only.
        std::optional<QString> nazwa;
        /// The written form that every look-alike variant of the name folds to.
        std::optional<QString> szkielet;
        std::optional<UnixTime> at;
        /// The older @name this one resembles; absent when it resembles a reserved name.
        std::optional<QString> jak;
        std::optional<QString> powod;
        /// Undecided reports about the name.
        std::optional<std::int64_t> zgloszen;
        /// End of a reservation; absent when it is permanent.
        std::optional<UnixTime> do_;

        static auto json()
        {
            return Json::fields(Json::field("nazwa", &Pozycja::nazwa), Json::field("szkielet", &Pozycja::szkielet),
                                Json::field("at", &Pozycja::at), Json::field("jak", &Pozycja::jak),
                                Json::field("powod", &Pozycja::powod),
                                Json::field("zgloszen", &Pozycja::zgloszen, rwInteger),
                                Json::field("do", &Pozycja::do_));
        }

        friend bool operator==(const Pozycja&, const Pozycja&) = default;
        friend std::size_t qHash(const Pozycja& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// The list this answer holds.
    QString lista;
    std::vector<Pozycja> nazwy;
    /// Entries of each list, keyed by list name; a list without a key has no count to show.
    std::map<QString, std::int64_t> ile;

    static auto json()
    {
        return Json::fields(Json::field("lista", &RwNazwy::lista), Json::field("nazwy", &RwNazwy::nazwy),
                            Json::field("ile", &RwNazwy::ile, rwIntegerMap));
    }
};

} // namespace plivok
