#pragma once

#include "kit/console/RwHash.h"
#include "kit/console/RwInteger.h"
#include "kit/console/RwSeria.h"

#include "base/UnixTime.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// The machine report of one period: the host, its processor, memory, network and disk, the API's routes,
/// the system services and the HTTPS certificate.
struct RwMaszyna {
    /// The host; the server may leave any of it out.
    struct Opis {
        std::optional<QString> host;
        std::optional<QString> system;
        std::optional<std::int64_t> rdzenie;
        /// Seconds since the host started.
        std::optional<double> odStartu;
        /// The server software's version.
        std::optional<QString> wersja;

        static auto json()
        {
            return Json::fields(Json::field("host", &Opis::host), Json::field("system", &Opis::system),
                                Json::field("rdzenie", &Opis::rdzenie, rwInteger),
                                Json::field("odStartu", &Opis::odStartu), Json::field("wersja", &Opis::wersja));
        }
    };

    /// A resource over the period with its total size: memory in use, or free disk space, in bytes.
    struct Miara {
        RwPunkty teraz;
        std::vector<RwPunkty> cienie;
        std::optional<double> razem;

        static auto json()
        {
            return Json::fields(Json::field("teraz", &Miara::teraz), Json::field("cienie", &Miara::cienie),
                                Json::field("razem", &Miara::razem));
        }
    };

    /// Current values.
    struct Biezace {
        /// Percent.
        std::optional<double> cpu;
        /// Bytes in use.
        std::optional<double> ram;
        std::optional<double> dyskWolny;
        /// Network traffic, bytes per second.
        double siecS = 0;

        static auto json()
        {
            return Json::fields(Json::field("cpu", &Biezace::cpu), Json::field("ram", &Biezace::ram),
                                Json::field("dyskWolny", &Biezace::dyskWolny), Json::field("siecS", &Biezace::siecS));
        }
    };

    /// One route of the server's API; response times in milliseconds.
    struct Droga {
        QString droga;
        double naMin = 0;
        std::optional<double> p50;
        std::optional<double> p95;
        std::optional<double> p99;
        double bledyProc = 0;
        RwPunkty seriaP95;

        static auto json()
        {
            return Json::fields(Json::field("droga", &Droga::droga), Json::field("naMin", &Droga::naMin),
                                Json::field("p50", &Droga::p50), Json::field("p95", &Droga::p95),
                                Json::field("p99", &Droga::p99), Json::field("bledyProc", &Droga::bledyProc),
                                Json::field("seriaP95", &Droga::seriaP95));
        }

        friend bool operator==(const Droga&, const Droga&) = default;
        friend std::size_t qHash(const Droga& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// One systemd unit of the host.
    struct Usluga {
        QString nazwa;
        QString opis;
        bool dziala = false;
        /// When it last started.
        std::optional<UnixTime> od;
        std::optional<std::int64_t> restarty;
        /// Bytes.
        std::optional<double> pamiec;

        static auto json()
        {
            return Json::fields(Json::field("nazwa", &Usluga::nazwa), Json::field("opis", &Usluga::opis),
                                Json::field("dziala", &Usluga::dziala), Json::field("od", &Usluga::od),
                                Json::field("restarty", &Usluga::restarty, rwInteger),
                                Json::field("pamiec", &Usluga::pamiec));
        }

        friend bool operator==(const Usluga&, const Usluga&) = default;
        friend std::size_t qHash(const Usluga& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    Opis opis;
    /// Processor use, percent.
    RwSeria cpu;
    Miara ram;
    /// Network traffic, bytes per second.
    RwSeria siec;
    Miara dysk;
    Biezace biezace;
    /// In the server's order.
    std::vector<Droga> drogi;
    std::vector<Usluga> uslugi;
    /// When the HTTPS certificate expires; none when the server could not read it.
    std::optional<UnixTime> certyfikat;
    bool relay = false;
    QString okres;

    static auto json()
    {
        return Json::fields(Json::field("opis", &RwMaszyna::opis), Json::field("cpu", &RwMaszyna::cpu),
                            Json::field("ram", &RwMaszyna::ram), Json::field("siec", &RwMaszyna::siec),
                            Json::field("dysk", &RwMaszyna::dysk), Json::field("biezace", &RwMaszyna::biezace),
                            Json::field("drogi", &RwMaszyna::drogi), Json::field("uslugi", &RwMaszyna::uslugi),
                            Json::field("certyfikat", &RwMaszyna::certyfikat), Json::field("relay", &RwMaszyna::relay),
                            Json::field("okres", &RwMaszyna::okres));
    }
};

} // namespace plivok
