/*
 * Picks out of a report group the appeal that still lacks a decision.
 */
#include "kit/console/RwZgloszenia.h"

#include <algorithm>

namespace plivok {

std::optional<RwZgloszenia::Grupa::Odwolanie> RwZgloszenia::Grupa::openAppeal() const
{
    // A missing list gives nothing, just as an empty one does.
    if (!odwolania)
        return std::nullopt;
    const auto open = std::ranges::find_if(*odwolania, [](const Odwolanie& appeal) { return !appeal.decyzja; });
    if (open == odwolania->end())
        return std::nullopt;
    return *open;
}

} // namespace plivok
