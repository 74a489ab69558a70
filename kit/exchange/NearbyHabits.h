#pragma once

#include "base/Json.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace plivok {

/// How often each id was met, so that the often met come first. Holds at most 64 ids.
struct NearbyHabits {
    static constexpr std::size_t maxIds = 64;

    std::map<QString, std::int64_t> counts;

    /// Counts `id` once; past 64 ids the least counted other ones go, of equal counts the first in order.
    void note(const QString& id);
    /// Most counted first; equal counts keep the given order.
    [[nodiscard]] std::vector<QString> order(std::vector<QString> ids) const;

    static auto json() { return Json::fields(Json::field("counts", &NearbyHabits::counts)); }
    friend bool operator==(const NearbyHabits&, const NearbyHabits&) = default;
};

} // namespace plivok
