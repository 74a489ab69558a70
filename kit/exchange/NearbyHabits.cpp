/*
 * Counts how often ids are met and sorts lists by those counts, dropping the least counted ids
 * when the table grows past its limit.
 */
#include "kit/exchange/NearbyHabits.h"

#include "kit/people/PeopleRules.h"

#include <algorithm>

namespace plivok {

void NearbyHabits::note(const QString& id)
{
    ++counts[id];
    if (counts.size() <= maxIds)
        return;
    // Ties go by the ids' scalar values in composed form, which is their UTF-8 byte order.
    struct Other {
        std::int64_t count;
        QByteArray order;
        QString id;
    };
    std::vector<Other> others;
    // The id just counted is not up for removal: beside 64 others counted five times each, its
    // count of 1 would make it the first to go.
    for (const auto& [other, count] : counts)
        if (other != id)
            others.push_back({count, other.normalized(QString::NormalizationForm_C).toUtf8(), other});
    std::ranges::sort(others, [](const Other& a, const Other& b) {
        return a.count != b.count ? a.count < b.count : a.order < b.order;
    });
    const std::size_t excess = counts.size() - maxIds;
    for (std::size_t i = 0; i < excess && i < others.size(); ++i)
        counts.erase(others[i].id);
}

std::vector<QString> NearbyHabits::order(std::vector<QString> ids) const
{
    // Unlike operator[], find adds no entry, so an id never met sorts as zero and the table stays
    // as it is.
    const auto count = [&](const QString& id) {
        const auto found = counts.find(id);
        return found == counts.end() ? std::int64_t{0} : found->second;
    };
    PeopleRules::stableSort(ids, [&](const QString& a, const QString& b) { return count(a) > count(b); });
    return ids;
}

} // namespace plivok
