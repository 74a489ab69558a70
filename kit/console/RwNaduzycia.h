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

/// The relay's abuse guards, capacity gauges, adjustable thresholds and manual blocks.
struct RwNaduzycia {
    /// One key or address that a guard blocks, and until when.
    struct Zablokowany {
        QString klucz;
        UnixTime do_;

        static auto json()
        {
            return Json::fields(Json::field("klucz", &Zablokowany::klucz), Json::field("do", &Zablokowany::do_));
        }

        friend bool operator==(const Zablokowany&, const Zablokowany&) = default;
        friend std::size_t qHash(const Zablokowany& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// One rate guard.
    struct Straznik {
        /// The guard's name as the server defines it ("zle_kody", "paczki_z_adresu" …).
        QString nazwa;
        /// Events allowed per window of `okno` seconds, and how many seconds it blocks for.
        double limit = 0;
        double okno = 0;
        double blokada = 0;
        /// The block's length grows.
        bool rosnie = false;
        /// Requests turned away in the last hour.
        double odbite1H = 0;
        /// Keys and addresses blocked now; `lista`, when sent, names them.
        std::int64_t zablokowane = 0;
        std::optional<std::vector<Zablokowany>> lista;

        static auto json()
        {
            return Json::fields(Json::field("nazwa", &Straznik::nazwa), Json::field("limit", &Straznik::limit),
                                Json::field("okno", &Straznik::okno), Json::field("blokada", &Straznik::blokada),
                                Json::field("rosnie", &Straznik::rosnie), Json::field("odbite1H", &Straznik::odbite1H),
                                Json::field("zablokowane", &Straznik::zablokowane, rwInteger),
                                Json::field("lista", &Straznik::lista));
        }

        friend bool operator==(const Straznik&, const Straznik&) = default;
        friend std::size_t qHash(const Straznik& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// One block set by hand.
    struct Blokada {
        /// "nadawca" for a sender key; any other kind is an address.
        QString rodzaj;
        /// The key, IPv4 address or IPv6 network.
        QString wartosc;
        UnixTime do_;
        QString powod;
        UnixTime od;

        static auto json()
        {
            return Json::fields(Json::field("rodzaj", &Blokada::rodzaj), Json::field("wartosc", &Blokada::wartosc),
                                Json::field("do", &Blokada::do_), Json::field("powod", &Blokada::powod),
                                Json::field("od", &Blokada::od));
        }

        friend bool operator==(const Blokada&, const Blokada&) = default;
        friend std::size_t qHash(const Blokada& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    std::vector<Straznik> straznicy;
    /// Addresses and keys blocked by hand.
    std::int64_t reczne = 0;
    /// The relay server answered the console's server.
    bool relay = false;
    /// Capacity gauges keyed "kody", "konta_doba", "pushe", "wyzwania": current, then maximum; a null or
    /// missing element, or a missing key, counts as 0.
    std::map<QString, std::vector<std::optional<double>>> limity;
    /// Each adjustable threshold's current value, keyed by threshold name ("account_daily_limit" …).
    std::map<QString, double> progi;
    /// The thresholds that differ from their defaults; only the keys are read.
    std::map<QString, double> zmienione;
    /// New parcels from codes are paused.
    bool kodyWstrzymane = false;
    /// Absent and empty differ.
    std::optional<std::vector<Blokada>> blokady;

    static auto json()
    {
        return Json::fields(
            Json::field("straznicy", &RwNaduzycia::straznicy), Json::field("reczne", &RwNaduzycia::reczne, rwInteger),
            Json::field("relay", &RwNaduzycia::relay), Json::field("limity", &RwNaduzycia::limity),
            Json::field("progi", &RwNaduzycia::progi), Json::field("zmienione", &RwNaduzycia::zmienione),
            Json::field("kodyWstrzymane", &RwNaduzycia::kodyWstrzymane), Json::field("blokady", &RwNaduzycia::blokady));
    }
};

} // namespace plivok
