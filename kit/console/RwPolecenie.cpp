#include "kit/console/RwPolecenie.h"

#include <algorithm>

namespace plivok {

bool RwPolecenie::isSafeId(QStringView id)
{
    const auto safe = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-'
               || u == u'_';
    };
    return !id.isEmpty() && std::ranges::all_of(id, safe);
}

std::optional<Json::Refusal> RwPolecenie::jsonRefusal() const
{
    if (!isSafeId(id))
        return Json::Refusal{"id", QStringLiteral("a command id of other than letters, digits, \"-\" and \"_\"")};
    return std::nullopt;
}

} // namespace plivok
