#pragma once

#include "base/Json.h"

#include <QString>

namespace plivok {

/// A member of the operators' team.
struct RwCzlonek {
    QString kluczId;
    QString imie;
    QString rola;
    QString urzadzenie;

    friend bool operator==(const RwCzlonek&, const RwCzlonek&) = default;

    static auto json()
    {
        return Json::fields(Json::field("kluczId", &RwCzlonek::kluczId), Json::field("imie", &RwCzlonek::imie),
                            Json::field("rola", &RwCzlonek::rola), Json::field("urzadzenie", &RwCzlonek::urzadzenie));
    }
};

} // namespace plivok
