#pragma once

#include "base/Json.h"

#include <QString>

namespace plivok {

/// One operator of the console's team as the server names them; the signed-in one arrives with the login.
struct RwCzlonek {
    /// The id of the operator's console key: 16 upper-case hexadecimal characters.
    QString kluczId;
    QString imie;
    /// "wlasciciel", "administrator", "moderator" or "obserwator"; another value is shown as it comes.
    QString rola;
    /// The device that holds the operator's key.
    QString urzadzenie;

    static auto json()
    {
        return Json::fields(Json::field("kluczId", &RwCzlonek::kluczId), Json::field("imie", &RwCzlonek::imie),
                            Json::field("rola", &RwCzlonek::rola), Json::field("urzadzenie", &RwCzlonek::urzadzenie));
    }

    friend bool operator==(const RwCzlonek&, const RwCzlonek&) = default;
};

} // namespace plivok
