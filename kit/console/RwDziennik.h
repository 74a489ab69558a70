#pragma once

#include "kit/console/RwHash.h"
#include "kit/console/RwInteger.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// One page of the server's audit log, a chain of entries that the server signs one by one.
struct RwDziennik {
    /// One entry of the chain.
    struct Wpis {
        std::int64_t n = 0;
        /// The entry's content, a JSON text; the chain hashes it exactly as received.
        QString tresc;
        /// The previous entry's `skrot`.
        QString poprzedni;
        /// SHA-256 of the entry, 64 lower-case hexadecimal characters.
        QString skrot;
        /// The server's Ed25519 signature over `skrot`, base64url with or without padding.
        QString podpisSerwera;

        static auto json()
        {
            return Json::fields(Json::field("n", &Wpis::n, rwInteger), Json::field("tresc", &Wpis::tresc),
                                Json::field("poprzedni", &Wpis::poprzedni), Json::field("skrot", &Wpis::skrot),
                                Json::field("podpisSerwera", &Wpis::podpisSerwera));
        }

        friend bool operator==(const Wpis&, const Wpis&) = default;
        friend std::size_t qHash(const Wpis& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    /// The head of the chain as the server reports it: its newest entry.
    struct Glowa {
        std::int64_t n = 0;
        QString skrot;
        QString podpisSerwera;

        static auto json()
        {
            return Json::fields(Json::field("n", &Glowa::n, rwInteger), Json::field("skrot", &Glowa::skrot),
                                Json::field("podpisSerwera", &Glowa::podpisSerwera));
        }
    };

    std::vector<Wpis> wpisy;
    std::optional<Glowa> glowa;
    /// A count the server sends with the page, kept beside the readable log.
    std::optional<std::int64_t> ile;

    static auto json()
    {
        return Json::fields(Json::field("wpisy", &RwDziennik::wpisy), Json::field("glowa", &RwDziennik::glowa),
                            Json::field("ile", &RwDziennik::ile, rwInteger));
    }
};

} // namespace plivok
