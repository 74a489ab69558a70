#pragma once

#include "kit/console/RwBlokada.h"
#include "kit/console/RwHash.h"
#include "kit/console/RwInteger.h"
#include "kit/console/RwNazwa.h"
#include "kit/console/RwPaczka.h"

#include "base/UnixTime.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

/// One list of report groups: "otwarte" (waiting for a decision) or "zamkniete".
struct RwZgloszenia {
    /// The server's storage for evidence copies, in bytes.
    struct MiejsceDowodow {
        double zajete = 0;
        double sufit = 0;
        /// false once the disk has reached the space reserved for child-abuse reports.
        std::optional<bool> rezerwaOk;

        static auto json()
        {
            return Json::fields(Json::field("zajete", &MiejsceDowodow::zajete),
                                Json::field("sufit", &MiejsceDowodow::sufit),
                                Json::field("rezerwaOk", &MiejsceDowodow::rezerwaOk));
        }
    };

    /// What the server sees of the reported sender.
    struct Widok {
        /// Parcels sent in the last hour, and the different mailboxes they went to.
        std::int64_t paczki1H = 0;
        std::int64_t skrzynki1H = 0;
        /// The sender's parcels on their way.
        std::vector<RwPaczka> paczki;

        static auto json()
        {
            return Json::fields(Json::field("paczki1H", &Widok::paczki1H, rwInteger),
                                Json::field("skrzynki1H", &Widok::skrzynki1H, rwInteger),
                                Json::field("paczki", &Widok::paczki));
        }

        friend bool operator==(const Widok&, const Widok&) = default;
        friend std::size_t qHash(const Widok& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// The reports that people made, each on their own, about one @name, sender or code parcel.
    struct Grupa {
        /// A reporter's signature, for replying.
        struct Podpis {
            std::optional<QString> imie;
            std::optional<QString> email;

            static auto json()
            {
                return Json::fields(Json::field("imie", &Podpis::imie), Json::field("email", &Podpis::email));
            }

            friend bool operator==(const Podpis&, const Podpis&) = default;
            friend std::size_t qHash(const Podpis& item, std::size_t seed = 0) { return rwHash(item, seed); }
        };

        /// An appeal against the group's decision.
        struct Odwolanie {
            QString id;
            std::optional<QString> opis;
            UnixTime at;
            /// Absent while the appeal waits for a decision.
            std::optional<QString> decyzja;

            static auto json()
            {
                return Json::fields(Json::field("id", &Odwolanie::id), Json::field("opis", &Odwolanie::opis),
                                    Json::field("at", &Odwolanie::at), Json::field("decyzja", &Odwolanie::decyzja));
            }

            friend bool operator==(const Odwolanie&, const Odwolanie&) = default;
            friend std::size_t qHash(const Odwolanie& item, std::size_t seed = 0) { return rwHash(item, seed); }
        };

        /// The sender's account, as a code report shows it.
        struct Konto {
            /// The account's short identifier, also what lifting its block sends.
            QString skrot;
            std::int64_t urzadzenia = 0;
            std::optional<UnixTime> od;

            static auto json()
            {
                return Json::fields(Json::field("skrot", &Konto::skrot),
                                    Json::field("urzadzenia", &Konto::urzadzenia, rwInteger),
                                    Json::field("od", &Konto::od));
            }

            friend bool operator==(const Konto&, const Konto&) = default;
            friend std::size_t qHash(const Konto& item, std::size_t seed = 0) { return rwHash(item, seed); }
        };

        /// The encrypted evidence copy of a reported code parcel, which only the reporters can open.
        struct Dowod {
            /// Kept until then.
            UnixTime do_;
            /// Times opened, of at most 10.
            std::int64_t otwarcia = 0;

            static auto json()
            {
                return Json::fields(Json::field("do", &Dowod::do_),
                                    Json::field("otwarcia", &Dowod::otwarcia, rwInteger));
            }

            friend bool operator==(const Dowod&, const Dowod&) = default;
            friend std::size_t qHash(const Dowod& item, std::size_t seed = 0) { return rwHash(item, seed); }
        };

        /// The group's identity, and the `zgloszenie` of commands about it.
        QString id;
        /// The single reports in the group.
        std::vector<QString> ids;
        /// The report kind.
        QString rodzaj;
        /// The reported @name, without "@".
        std::optional<QString> nazwa;
        /// The reported sender's key.
        std::optional<QString> nadawca;
        /// What the reporters wrote.
        std::vector<QString> opisy;
        UnixTime pierwsze;
        UnixTime ostatnie;
        /// The decision that closed the group, shown as it comes.
        std::optional<QString> decyzja;
        /// When it was closed; absent while it waits.
        std::optional<UnixTime> zamkniete;
        std::int64_t ile = 0;
        std::optional<Widok> widok;
        std::optional<RwBlokada> zablokowany;
        /// The reported @name's card.
        std::optional<RwNazwa> karta;
        /// "kod" for a parcel fetched through a code, which fills the parcel fields below.
        std::optional<QString> cel;
        /// Reports per kind, keyed by kind.
        std::optional<std::map<QString, std::int64_t>> rodzaje;
        /// The reports' reference numbers; the first names the report in replies.
        std::optional<std::vector<QString>> numery;
        std::optional<std::vector<Podpis>> podpisy;
        /// In the server's order.
        std::optional<std::vector<Odwolanie>> odwolania;
        /// Code report: the parcel's size in bytes, items, route and when it was sent.
        std::optional<double> waga;
        std::optional<std::int64_t> rzeczy;
        std::optional<QString> droga;
        std::optional<UnixTime> wyslano;
        /// Code report: the code was used with its token; absent means unconfirmed.
        std::optional<bool> potwierdzony;
        std::optional<Konto> nadawcaKonto;
        std::optional<Dowod> dowod;
        /// Code report: when the reported parcel itself stops working; absent once it has.
        std::optional<UnixTime> oryginalDo;

        /// The first appeal, in the server's order, that still waits for a decision.
        [[nodiscard]] std::optional<Odwolanie> openAppeal() const;

        static auto json()
        {
            return Json::fields(
                Json::field("id", &Grupa::id), Json::field("ids", &Grupa::ids), Json::field("rodzaj", &Grupa::rodzaj),
                Json::field("nazwa", &Grupa::nazwa), Json::field("nadawca", &Grupa::nadawca),
                Json::field("opisy", &Grupa::opisy), Json::field("pierwsze", &Grupa::pierwsze),
                Json::field("ostatnie", &Grupa::ostatnie), Json::field("decyzja", &Grupa::decyzja),
                Json::field("zamkniete", &Grupa::zamkniete), Json::field("ile", &Grupa::ile, rwInteger),
                Json::field("widok", &Grupa::widok), Json::field("zablokowany", &Grupa::zablokowany),
                Json::field("karta", &Grupa::karta), Json::field("cel", &Grupa::cel),
                Json::field("rodzaje", &Grupa::rodzaje, rwIntegerMap), Json::field("numery", &Grupa::numery),
                Json::field("podpisy", &Grupa::podpisy), Json::field("odwolania", &Grupa::odwolania),
                Json::field("waga", &Grupa::waga), Json::field("rzeczy", &Grupa::rzeczy, rwInteger),
                Json::field("droga", &Grupa::droga), Json::field("wyslano", &Grupa::wyslano),
                Json::field("potwierdzony", &Grupa::potwierdzony), Json::field("nadawcaKonto", &Grupa::nadawcaKonto),
                Json::field("dowod", &Grupa::dowod), Json::field("oryginalDo", &Grupa::oryginalDo));
        }

        friend bool operator==(const Grupa&, const Grupa&) = default;
        friend std::size_t qHash(const Grupa& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// The list this answer holds.
    QString stan;
    std::vector<Grupa> zgloszenia;
    /// Groups waiting for a decision, whichever list the answer holds.
    std::int64_t ileOtwartych = 0;
    std::optional<MiejsceDowodow> miejsceDowodow;

    static auto json()
    {
        return Json::fields(Json::field("stan", &RwZgloszenia::stan),
                            Json::field("zgloszenia", &RwZgloszenia::zgloszenia),
                            Json::field("ileOtwartych", &RwZgloszenia::ileOtwartych, rwInteger),
                            Json::field("miejsceDowodow", &RwZgloszenia::miejsceDowodow));
    }
};

} // namespace plivok
