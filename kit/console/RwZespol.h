#pragma once

#include "kit/console/RwHash.h"

#include "base/UnixTime.h"

#include <QString>

#include <optional>
#include <vector>

namespace plivok {

/// The operators' team, revoked keys included, and the state of its doors.
struct RwZespol {
    /// One person's key.
    struct Osoba {
        /// 16 upper-case hexadecimal characters; commands about the key send it.
        QString kluczId;
        QString imie;
        /// "wlasciciel", "administrator", "moderator" or "obserwator"; another value is shown as it comes.
        QString rola;
        /// The device that holds the key, as entered when the person was added.
        QString urzadzenie;
        UnixTime dodano;
        /// Who added it, as the server names them.
        QString dodal;
        /// When the key was revoked; absent while it is valid.
        std::optional<UnixTime> odwolano;
        /// When the key was last used; absent when it never was.
        std::optional<UnixTime> ostatnio;

        static auto json()
        {
            return Json::fields(Json::field("kluczId", &Osoba::kluczId), Json::field("imie", &Osoba::imie),
                                Json::field("rola", &Osoba::rola), Json::field("urzadzenie", &Osoba::urzadzenie),
                                Json::field("dodano", &Osoba::dodano), Json::field("dodal", &Osoba::dodal),
                                Json::field("odwolano", &Osoba::odwolano), Json::field("ostatnio", &Osoba::ostatnio));
        }

        friend bool operator==(const Osoba&, const Osoba&) = default;
        friend std::size_t qHash(const Osoba& item, std::size_t seed = 0) { return rwHash(item, seed); }
    };

    std::vector<Osoba> zespol;
    /// true while the doors are closed: only the owner's keys get in.
    bool drzwi = false;

    static auto json()
    {
        return Json::fields(Json::field("zespol", &RwZespol::zespol), Json::field("drzwi", &RwZespol::drzwi));
    }
};

} // namespace plivok
