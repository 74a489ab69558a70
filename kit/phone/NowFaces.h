#pragma once

#include <QPointF>

#include <span>

/// How open the eyes of a face are, from the outline of one eye that the phone's detector found.
namespace plivok::NowFaces {

/// Openness at and below which the eyes count as closed.
inline constexpr double closed = 0.12;
/// Openness at and above which the eyes count as fully open.
inline constexpr double open = 0.24;

/// The height of the outline's bounding box over its width, so any unit will do; 0 for fewer than 4 points
/// or an outline of no width.
[[nodiscard]] double openness(std::span<const QPointF> outline);
/// 0 for closed eyes, 1 for open ones, linear between; an openness that is not a number gives 0.
[[nodiscard]] double eyes(double openness);

} // namespace plivok::NowFaces
