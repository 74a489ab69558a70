#pragma once

#include "kit/model/ItemKind.h"

#include <QString>

#include <optional>

/// The geometry and wording of the menu's screens, so that QML only places what these say.
namespace plivok::MenuRules {

/// The sent grid's tiles: three columns of 93 points, 6 apart, which fill the 292 points inside the
/// popover's margins.
inline constexpr int columns = 3;
inline constexpr double tileSide = 93;
inline constexpr double tileSpacing = 6;
/// Rows shown before the grid scrolls, so the popover stays short whatever the inbox holds.
inline constexpr int visibleRows = 5;

/// The height of a grid of `count` tiles: whole rows up to `visibleRows`, never below 0.
[[nodiscard]] double gridHeight(int count, int columns = MenuRules::columns);

/// How a tile is drawn as it scrolls past an edge of the grid: it shrinks, tilts away and fades.
struct Roll {
    double scale = 1;
    /// Degrees about the horizontal axis: positive for a tile leaving at the bottom edge.
    double angle = 0;
    /// Downwards, in points.
    double dy = 0;
    double opacity = 1;
    friend bool operator==(const Roll&, const Roll&) = default;
};
/// `visibleTop` and `visibleBottom` bound the part of the grid in view, in the tile's own coordinates.
/// A tile wholly in view, or any tile with reduced motion, is drawn as it is.
[[nodiscard]] Roll cardRoll(double height, double visibleTop, double visibleBottom, bool reduceMotion);

/// A pull-down over the popover is as wide as its widest line needs, so that an entry reads on one line,
/// and never narrower than `panelMinimum`; past `room` (what the popover leaves it) its lines wrap.
inline constexpr double panelMinimum = 236;
[[nodiscard]] double panelWidth(double natural, double room);

/// A video's length as a tile shows it: "1:05" under an hour, "1:02:03" from one on; whole seconds,
/// halves away from zero. Nothing for a length that is not a finite number of seconds.
[[nodiscard]] std::optional<QString> durationText(double seconds);

/// The caption over a tile: "▶ " and the length once a video's is known, else a file's extension in
/// capitals, else nothing (empty).
[[nodiscard]] QString tileBadge(ItemKind kind, const QString& name, const std::optional<QString>& duration);

} // namespace plivok::MenuRules
