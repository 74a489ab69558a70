/*
 * Derives completeness and the phone's view from the stored fields.
 */
#include "capsules/CapsuleRecord.h"

#include <set>

namespace plivok {

bool CapsuleRecord::isComplete() const
{
    // A set counts a repeated index once: indexes 0, 0 and 1 make two, short of a count of 3.
    std::set<std::int64_t> indexes;
    for (const auto& file : files)
        indexes.insert(file.index);
    return std::int64_t(indexes.size()) >= count;
}

CapsuleTerm CapsuleRecord::term() const
{
    CapsuleTerm term;
    term.capsule = id;
    term.at = at;
    term.sit = sit;
    term.index = 0;
    term.count = count;
    term.since = since;
    return term;
}

} // namespace plivok
