#pragma once

#include "kit/console/RwSeria.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace plivok {

/// The traffic report of one period: routes, pickup times, outcomes, browsers, devices and new accounts.
/// Counts come as numbers and stay so.
struct RwRuch {
    /// The parcels of one route.
    struct Droga {
        RwPunkty seria;
        /// Parcels on the route in the period, and in the period of the same length before it.
        double suma = 0;
        double poprzednio = 0;

        static auto json()
        {
            return Json::fields(Json::field("seria", &Droga::seria), Json::field("suma", &Droga::suma),
                                Json::field("poprzednio", &Droga::poprzednio));
        }
    };

    /// Devices active within the last day, week and month, and all of them.
    struct Urzadzenia {
        double doba = 0;
        double tydzien = 0;
        double miesiac = 0;
        double wszystkie = 0;

        static auto json()
        {
            return Json::fields(Json::field("doba", &Urzadzenia::doba), Json::field("tydzien", &Urzadzenia::tydzien),
                                Json::field("miesiac", &Urzadzenia::miesiac),
                                Json::field("wszystkie", &Urzadzenia::wszystkie));
        }
    };

    /// New accounts over the period, today, and the most the server accepts in a day.
    struct Konta {
        RwPunkty seria;
        double dzis = 0;
        double limit = 0;

        static auto json()
        {
            return Json::fields(Json::field("seria", &Konta::seria), Json::field("dzis", &Konta::dzis),
                                Json::field("limit", &Konta::limit));
        }
    };

    /// Parcels per route key: "own", "contact", "find", "kod", "invite", "link", "www", or others.
    std::map<QString, Droga> drogi;
    double razem = 0;
    /// Parcels in the period of the same length just before.
    double poprzednio = 0;
    /// Bytes through the server.
    double przezSerwer = 0;
    /// Bytes uploaded to the object-storage container.
    std::optional<double> doKontenera;
    /// Median time from sending to pickup, seconds.
    std::optional<double> medianaOdbioru;
    /// Parcels picked up within each time bucket, shortest first.
    std::vector<double> odbior;
    /// The bounds of those buckets as the server sets them; kept, and read nowhere.
    std::vector<double> progi;
    /// Outcomes keyed "odebrane", "odrzucone", "wygasle" and "porzucone".
    std::map<QString, double> wyniki;
    /// Code parcels opened, keyed by browser or application name.
    std::map<QString, double> przegladarki;
    Urzadzenia urzadzenia;
    Konta konta;
    /// The period covered, as asked for: "1h", "24h", "7d", "30d" or "12m".
    QString okres;

    static auto json()
    {
        return Json::fields(
            Json::field("drogi", &RwRuch::drogi), Json::field("razem", &RwRuch::razem),
            Json::field("poprzednio", &RwRuch::poprzednio), Json::field("przezSerwer", &RwRuch::przezSerwer),
            Json::field("doKontenera", &RwRuch::doKontenera), Json::field("medianaOdbioru", &RwRuch::medianaOdbioru),
            Json::field("odbior", &RwRuch::odbior), Json::field("progi", &RwRuch::progi),
            Json::field("wyniki", &RwRuch::wyniki), Json::field("przegladarki", &RwRuch::przegladarki),
            Json::field("urzadzenia", &RwRuch::urzadzenia), Json::field("konta", &RwRuch::konta),
            Json::field("okres", &RwRuch::okres));
    }
};

} // namespace plivok
