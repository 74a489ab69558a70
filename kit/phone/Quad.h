#pragma once

#include <QRectF>

#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// The quad view of the phone: up to four items shown together in rows of two, paging by quads, and the
/// curves of the pinch that carries one item in focus into the quad and back. Pure functions of their
/// arguments; integer arguments may be anything without overflowing.
namespace Quad {

/// Most items in one quad, and the paging step.
inline constexpr int capacity = 4;
/// The spacing the views use between items, in points.
inline constexpr double gap = 8.0;

/// A half-open range of item indices.
struct Window {
    int lo = 0;
    int hi = 0;
    friend bool operator==(const Window&, const Window&) = default;
};

/// A closed range of item positions.
struct Span {
    double lo = 0;
    double hi = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

/// A quad needs at least two items.
[[nodiscard]] bool allows(int count);
/// The first index of the quad that shows `index`; the last quad is always full when there are enough items.
[[nodiscard]] int start(int index, int count);
[[nodiscard]] Window window(int start, int count);
/// The start of the next quad forward (direction above 0) or backward, or nothing at either end.
[[nodiscard]] std::optional<int> page(int start, int direction, int count);

/// One rectangle per laid-out item, in input order, for width-to-height ratios; at most `capacity` of them.
/// A ratio that is not a positive finite number counts as a square. Nothing for an empty list or an empty
/// rectangle. A spacing too wide to leave room for the items lays out nothing either.
[[nodiscard]] std::vector<QRectF> frames(std::span<const double> ratios, const QRectF& in, double spacing);

/// An item's own progress, `offset` items away from the one in focus: farther items start later, and every
/// item reaches 1 with the overall progress.
[[nodiscard]] double stagger(int offset, double progress);
[[nodiscard]] double spread(double progress);
/// The item positions in view: the focused position at progress 0, the whole quad at 1.
[[nodiscard]] Span visibleRange(std::optional<int> start, int count, double position, double progress);
/// 1 inside the range, falling to 0 over one item beyond either end.
[[nodiscard]] double presence(double position, Span range);
/// Progress after a pinch by `scale` (1 = unchanged) that began at `from`; pinching in raises it.
[[nodiscard]] double progress(double from, double scale);
/// Where a released pinch settles: 1 or 0, from the progress projected a little ahead.
[[nodiscard]] double target(double progress, double velocity);

} // namespace Quad

} // namespace plivok
