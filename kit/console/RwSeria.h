#pragma once

#include "base/Json.h"

#include <optional>
#include <vector>

namespace plivok {

/// The points of one chart line. A point is a list of the time in Unix seconds and the value, either of
/// them null; a null value breaks the line. Points of another length are kept as sent, and the charts
/// skip them.
using RwPunkty = std::vector<std::vector<std::optional<double>>>;

/// A measure over the chosen period, with the same measure of earlier periods (its shadows) drawn behind
/// it, in the server's order.
struct RwSeria {
    RwPunkty teraz;
    std::vector<RwPunkty> cienie;

    static auto json()
    {
        return Json::fields(Json::field("teraz", &RwSeria::teraz), Json::field("cienie", &RwSeria::cienie));
    }
};

} // namespace plivok
