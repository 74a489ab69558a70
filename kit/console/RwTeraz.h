#pragma once

#include "kit/console/RwInteger.h"
#include "kit/console/RwPaczka.h"
#include "kit/console/RwSeria.h"
#include "kit/console/RwWpisKrotki.h"

#include "base/UnixTime.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// The "now" dashboard: parcels in flight, today's totals, the live series of the chosen period, current
/// rates and storage. Sizes are bytes, durations seconds, shares percent.
struct RwTeraz {
    /// Parcels in flight. The lists may hold fewer parcels than the counts.
    struct Paczki {
        std::vector<RwPaczka> wgrywa;
        std::vector<RwPaczka> czeka;
        std::int64_t ileWgrywa = 0;
        std::int64_t ileCzeka = 0;
        /// How long the longest-waiting parcel has waited.
        double najdluzej = 0;
        /// Downloads under way (a count, sent as a number).
        double odbiera = 0;

        static auto json()
        {
            return Json::fields(Json::field("wgrywa", &Paczki::wgrywa), Json::field("czeka", &Paczki::czeka),
                                Json::field("ileWgrywa", &Paczki::ileWgrywa, rwInteger),
                                Json::field("ileCzeka", &Paczki::ileCzeka, rwInteger),
                                Json::field("najdluzej", &Paczki::najdluzej), Json::field("odbiera", &Paczki::odbiera));
        }
    };

    /// Today against yesterday by the same time of day.
    struct Dzis {
        double odebrane = 0;
        double wczoraj = 0;
        /// Bytes downloaded through the server today.
        double pobrane = 0;

        static auto json()
        {
            return Json::fields(Json::field("odebrane", &Dzis::odebrane), Json::field("wczoraj", &Dzis::wczoraj),
                                Json::field("pobrane", &Dzis::pobrane));
        }
    };

    /// The history of each current rate over the chosen period.
    struct Puls {
        RwSeria zapytania;
        RwSeria wgrywanie;
        RwSeria pobieranie;
        RwSeria polaczenia;
        /// Milliseconds.
        RwSeria p95;
        /// Percent of 5xx answers.
        RwSeria bledy;

        static auto json()
        {
            return Json::fields(Json::field("zapytania", &Puls::zapytania), Json::field("wgrywanie", &Puls::wgrywanie),
                                Json::field("pobieranie", &Puls::pobieranie),
                                Json::field("polaczenia", &Puls::polaczenia), Json::field("p95", &Puls::p95),
                                Json::field("bledy", &Puls::bledy));
        }
    };

    /// Current rates; the optional ones are absent when the server has no figure.
    struct Biezace {
        double zapS = 0;
        double wgrywanieS = 0;
        double pobieranieS = 0;
        std::optional<double> polaczenia;
        std::optional<double> p95;
        std::optional<double> bledyProc;

        static auto json()
        {
            return Json::fields(Json::field("zapS", &Biezace::zapS), Json::field("wgrywanieS", &Biezace::wgrywanieS),
                                Json::field("pobieranieS", &Biezace::pobieranieS),
                                Json::field("polaczenia", &Biezace::polaczenia), Json::field("p95", &Biezace::p95),
                                Json::field("bledyProc", &Biezace::bledyProc));
        }
    };

    /// The object-storage container.
    struct Kontener {
        bool wlaczony = false;
        bool ovh = false;
        /// May be empty.
        QString region;
        /// Browsers download straight from the container rather than through the server.
        bool przegladarka = false;
        std::int64_t paczki = 0;
        double wgrane = 0;
        /// Bytes counted against the limit, space reserved for uploads under way included.
        double wykorzystane = 0;
        double limit = 0;
        std::int64_t usuwanie = 0;
        std::int64_t kopie = 0;

        /// The heading of the container's section: the vendor's product name or "Kontener S3", then
        /// " · " and the region in upper case when there is one.
        [[nodiscard]] QString tytul() const;

        static auto json()
        {
            return Json::fields(
                Json::field("wlaczony", &Kontener::wlaczony), Json::field("ovh", &Kontener::ovh),
                Json::field("region", &Kontener::region), Json::field("przegladarka", &Kontener::przegladarka),
                Json::field("paczki", &Kontener::paczki, rwInteger), Json::field("wgrane", &Kontener::wgrane),
                Json::field("wykorzystane", &Kontener::wykorzystane), Json::field("limit", &Kontener::limit),
                Json::field("usuwanie", &Kontener::usuwanie, rwInteger),
                Json::field("kopie", &Kontener::kopie, rwInteger));
        }
    };

    /// Storage of the server.
    struct Miejsce {
        /// None when the server has no container.
        std::optional<Kontener> kontener;
        /// Bytes of parcels on the server's disk, and their limit.
        double paczki = 0;
        double limit = 0;
        /// Bytes of parcels from other people (contacts, @names, invitations), and their shared limit.
        double obcy = 0;
        double limitObcy = 0;
        std::optional<double> dyskWolny;
        std::optional<double> dyskRazem;
        /// The reserve that must stay free on the server's disk.
        double minWolne = 0;

        static auto json()
        {
            return Json::fields(
                Json::field("kontener", &Miejsce::kontener), Json::field("paczki", &Miejsce::paczki),
                Json::field("limit", &Miejsce::limit), Json::field("obcy", &Miejsce::obcy),
                Json::field("limitObcy", &Miejsce::limitObcy), Json::field("dyskWolny", &Miejsce::dyskWolny),
                Json::field("dyskRazem", &Miejsce::dyskRazem), Json::field("minWolne", &Miejsce::minWolne));
        }
    };

    Paczki paczki;
    Dzis dzis;
    Puls puls;
    Biezace biezace;
    Miejsce miejsce;
    /// The latest lines of the server's log, in its order.
    std::vector<RwWpisKrotki> naBiezaco;
    bool relay = false;
    std::optional<QString> wersja;
    /// The server's clock when it answered.
    UnixTime teraz;

    static auto json()
    {
        return Json::fields(Json::field("paczki", &RwTeraz::paczki), Json::field("dzis", &RwTeraz::dzis),
                            Json::field("puls", &RwTeraz::puls), Json::field("biezace", &RwTeraz::biezace),
                            Json::field("miejsce", &RwTeraz::miejsce), Json::field("naBiezaco", &RwTeraz::naBiezaco),
                            Json::field("relay", &RwTeraz::relay), Json::field("wersja", &RwTeraz::wersja),
                            Json::field("teraz", &RwTeraz::teraz));
    }
};

/// The display label of a container, the same text as its title; the storage panel heads its section
/// with it.
[[nodiscard]] QString rwContainerLabel(const RwTeraz::Kontener& kontener);

} // namespace plivok
