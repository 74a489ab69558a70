#include "kit/console/RwTrescWpisu.h"

namespace plivok {

std::optional<RwTrescWpisu> RwTrescWpisu::read(const QString& tresc)
{
    // Keys are matched as written; times are Unix seconds, as everywhere in the console.
    static const Json::Options options{.dates = Json::Dates::unixSeconds};
    try {
        return Json::decode<RwTrescWpisu>(tresc.toUtf8(), options);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace plivok
