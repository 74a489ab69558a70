#pragma once

#include "kit/console/RwHash.h"
#include "kit/console/RwInteger.h"
#include "kit/console/RwPaczka.h"
#include "kit/console/RwWpisKrotki.h"

#include "base/UnixTime.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// The look-up of one relay account, which the console asks for only with a reason. Volumes are bytes.
struct RwKonto {
    /// One device of the account; its name is its identity in lists and commands.
    struct Urzadzenie {
        QString nazwa;
        /// The kind, as the server names it.
        QString rodzaj;
        /// When it joined the account.
        std::optional<UnixTime> od;
        /// When it was last active; none when it never was.
        std::optional<UnixTime> ostatnio;

        static auto json()
        {
            return Json::fields(Json::field("nazwa", &Urzadzenie::nazwa), Json::field("rodzaj", &Urzadzenie::rodzaj),
                                Json::field("od", &Urzadzenie::od), Json::field("ostatnio", &Urzadzenie::ostatnio));
        }

        friend bool operator==(const Urzadzenie&, const Urzadzenie&) = default;
        friend std::size_t qHash(const Urzadzenie& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// The account's identifier as the console shows it.
    QString konto;
    /// When the account was created.
    std::optional<UnixTime> od;
    /// Used this month, and the monthly limit.
    double miesiac = 0;
    double limitMiesiac = 0;
    /// Held at one time, and its limit.
    double naRaz = 0;
    double limitNaRaz = 0;
    std::vector<Urzadzenie> urzadzenia;
    /// Parcels on their way.
    std::vector<RwPaczka> paczki;
    std::int64_t kontakty = 0;
    /// The account's @names, without "@".
    std::vector<QString> nazwy;
    /// The console's own audit lines about this account.
    std::vector<RwWpisKrotki> historia;

    static auto json()
    {
        return Json::fields(Json::field("konto", &RwKonto::konto), Json::field("od", &RwKonto::od),
                            Json::field("miesiac", &RwKonto::miesiac),
                            Json::field("limitMiesiac", &RwKonto::limitMiesiac), Json::field("naRaz", &RwKonto::naRaz),
                            Json::field("limitNaRaz", &RwKonto::limitNaRaz),
                            Json::field("urzadzenia", &RwKonto::urzadzenia), Json::field("paczki", &RwKonto::paczki),
                            Json::field("kontakty", &RwKonto::kontakty, rwInteger),
                            Json::field("nazwy", &RwKonto::nazwy), Json::field("historia", &RwKonto::historia));
    }
};

} // namespace plivok
