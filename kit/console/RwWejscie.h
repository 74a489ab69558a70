#pragma once

#include "kit/console/RwCzlonek.h"

#include <QString>

#include <map>

namespace plivok {

/// The answer to a login: the session, who signed in and what they may open.
struct RwWejscie {
    /// The session token, sent back with every later request.
    QString sesja;
    RwCzlonek ja;
    /// The server's idle allowance for the session, in seconds; kept, and read nowhere.
    double bezRuchu = 0;
    /// The relay service's own name, written into every signed command.
    QString serwer;
    /// Rights keyed by a screen's raw name ("teraz", "konta", "dziennik" …); a screen without a key is not
    /// offered, and "tak" is the full right that unlocks its actions.
    std::map<QString, QString> prawa;

    static auto json()
    {
        return Json::fields(Json::field("sesja", &RwWejscie::sesja), Json::field("ja", &RwWejscie::ja),
                            Json::field("bezRuchu", &RwWejscie::bezRuchu), Json::field("serwer", &RwWejscie::serwer),
                            Json::field("prawa", &RwWejscie::prawa));
    }
};

} // namespace plivok
