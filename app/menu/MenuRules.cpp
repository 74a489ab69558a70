/*
 * Pure functions that turn tile counts, scroll positions and lengths into sizes, drawing values
 * and short texts. They share no state, and out-of-range input gives zero, an untouched Roll or
 * nothing instead of an error.
 */
#include "app/menu/MenuRules.h"

#include <algorithm>
#include <cmath>

namespace plivok::MenuRules {

double gridHeight(int count, int columns)
{
    // Also keeps the division below from a zero divisor.
    if (count <= 0 || columns <= 0)
        return 0;
    // Rounds up to whole rows: 7 tiles in 3 columns make 3 rows, so 3 * 99 - 6 = 291 points, with
    // no gap under the last.
    const int rows = std::min((count + columns - 1) / columns, visibleRows);
    return std::max(0.0, rows * (tileSide + tileSpacing) - tileSpacing);
}

double panelWidth(double natural, double room)
{
    // A popover too narrow for the minimum still keeps the pull-down inside it.
    return std::min(std::max(std::ceil(natural), panelMinimum), std::max(room, 0.0));
}

Roll cardRoll(double height, double visibleTop, double visibleBottom, bool reduceMotion)
{
    if (reduceMotion)
        return {};
    const double below = std::max(height - visibleBottom, 0.0);
    const double above = std::max(visibleTop, 0.0);
    // Equal cuts at both edges cancel out and leave the tile as it is.
    const double d = below - above;
    if (d == 0)
        return {};
    const double t = height >= 1 ? std::abs(d) / height : std::abs(d);
    const double u = std::min(t, 1.0);
    // Smoothstep easing: a tile half hidden at the bottom has u = 0.5 and e = 0.5, so scale 0.94,
    // angle 16 and opacity 0.675.
    const double e = u * u * (3 - 2 * u);
    const double s = d < 0 ? -e : e;
    return {1 - 0.12 * e, 32 * s, -0.12 * height * s, 1 - 0.65 * e};
}

std::optional<QString> durationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e12)
        return std::nullopt;
    // Rounded before the form is chosen, so 3599.5 reads "1:00:00".
    const auto s = static_cast<long long>(std::round(seconds));
    const auto two = [](long long value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (s < 3600)
        return QString::number(s / 60) + u':' + two(s % 60);
    return QString::number(s / 3600) + u':' + two((s / 60) % 60) + u':' + two(s % 60);
}

QString tileBadge(ItemKind kind, const QString& name, const std::optional<QString>& duration)
{
    if (duration)
        return QStringLiteral("\u25B6 ") + *duration;
    if (kind != ItemKind::file)
        return {};
    // The extension as a path's rule gives it: a leading dot starts a hidden name, not an extension.
    const auto dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toUpper();
}

} // namespace plivok::MenuRules
