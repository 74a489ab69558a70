/*
 * Refuses a batch position out of range: with count 1, index 0 passes, 1 does not.
 */
#include "kit/model/ItemHeader.h"

namespace plivok {

std::optional<Json::Refusal> BatchPosition::jsonRefusal() const
{
    if (index < 0 || index >= count || count < 1 || count > maxCount)
        return Json::Refusal{"count", QStringLiteral("batch out of range")};
    return std::nullopt;
}

} // namespace plivok
