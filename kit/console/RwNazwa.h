#pragma once

#include "kit/console/RwHash.h"
#include "kit/console/RwNazwy.h"

#include "base/UnixTime.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivok {

/// The card of one @name; also the card of a reported name in a report group.
struct RwNazwa {
    /// One report about the name.
    struct Zgl {
        QString id;
        UnixTime at;
        /// A report kind ("podszywanie", "spam", "nekanie", "child", "harm", "intimate", "fraud", "other").
        QString rodzaj;
        /// "otwarte" while it waits for a decision; any other value is closed.
        QString stan;

        static auto json()
        {
            return Json::fields(Json::field("id", &Zgl::id), Json::field("at", &Zgl::at),
                                Json::field("rodzaj", &Zgl::rodzaj), Json::field("stan", &Zgl::stan));
        }

        friend bool operator==(const Zgl&, const Zgl&) = default;
        friend std::size_t qHash(const Zgl& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// Without "@".
    QString nazwa;
    /// The name on the person card held under this @name; absent or empty when there is none.
    std::optional<QString> wizytowka;
    QString szkielet;
    /// The account that holds the name, and since when.
    QString konto;
    UnixTime od;
    std::vector<Zgl> zgloszenia;
    /// The name's row of the look-alike list: with `jak`, the older name it can be confused with; without,
    /// a name reserved for support or the server.
    std::optional<RwNazwy::Pozycja> podobna;
    /// The skeleton of the name this one resembles.
    std::optional<QString> szkieletJak;

    static auto json()
    {
        return Json::fields(Json::field("nazwa", &RwNazwa::nazwa), Json::field("wizytowka", &RwNazwa::wizytowka),
                            Json::field("szkielet", &RwNazwa::szkielet), Json::field("konto", &RwNazwa::konto),
                            Json::field("od", &RwNazwa::od), Json::field("zgloszenia", &RwNazwa::zgloszenia),
                            Json::field("podobna", &RwNazwa::podobna),
                            Json::field("szkieletJak", &RwNazwa::szkieletJak));
    }

    friend bool operator==(const RwNazwa&, const RwNazwa&) = default;
    friend std::size_t qHash(const RwNazwa& item, std::size_t seed = 0) { return rwHash(item, seed); }
};

} // namespace plivok
