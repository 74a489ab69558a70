#pragma once

#include <algorithm>

namespace plivok {

/// Corner radii of the shared look, in points.
struct Corner {
    static constexpr double sheet = 62;
    static constexpr double panel = 38;
    static constexpr double card = 30;
    static constexpr double tile = 22;
    static constexpr double control = 16;
    static constexpr double chip = 10;

    /// For a frame of this size: 14 % of its shorter side, at most a sheet's.
    [[nodiscard]] static constexpr double radius(double width, double height)
    {
        return std::min(std::min(width, height) * 0.14, sheet);
    }
    /// A shape set `inset` inside one of radius `outer` follows its curve, but never below `floor`.
    [[nodiscard]] static constexpr double nested(double outer, double inset, double floor)
    {
        return std::max(outer - inset, floor);
    }
};

} // namespace plivok
