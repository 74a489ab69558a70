/*
 * Picks the index of the folder to install into; a copy in a read-only folder ends the search,
 * even when another folder could be written.
 */
#include "app/shell/InstallTarget.h"

namespace plivok {

std::optional<std::size_t> InstallTarget::choose(std::span<const Candidate> candidates)
{
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].hasCopy)
            return candidates[i].writable ? std::optional(i) : std::nullopt;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i].writable)
            return i;
    return std::nullopt;
}

} // namespace plivok
