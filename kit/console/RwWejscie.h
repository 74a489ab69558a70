#pragma once

#include "base/Json.h"
#include "kit/console/RwCzlonek.h"

#include <QString>

#include <map>

namespace plivok {

/// The answer to a login.
struct RwWejscie {
    /// The session token, sent back with every later request.
    QString sesja;
    RwCzlonek ja;
    double bezRuchu = 0;
    /// The relay service's address.
    QString serwer;
    /// One entry per screen the operator may open, keyed by the screen's name.
    std::map<QString, QString> prawa;

    static auto json()
    {
        return Json::fields(Json::field("sesja", &RwWejscie::sesja), Json::field("ja", &RwWejscie::ja),
                            Json::field("bezRuchu", &RwWejscie::bezRuchu), Json::field("serwer", &RwWejscie::serwer),
                            Json::field("prawa", &RwWejscie::prawa));
    }
};

} // namespace plivok
