#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>
#include <span>

namespace plivok {

/// A four-cornered outline in normalised image coordinates (0 … 1, origin at the top left, y down), traced
/// top left, top right, bottom right, bottom left; and the choice of the page among detected outlines.
struct NowQuad {
    /// The largest corner distance at which a new outline continues the previous page.
    static constexpr double stick = 0.08;

    /// From a detector whose y grows upward.
    [[nodiscard]] static NowQuad flipping(QPointF topLeft, QPointF topRight, QPointF bottomRight, QPointF bottomLeft);

    [[nodiscard]] std::array<QPointF, 4> corners() const { return {topLeft, topRight, bottomRight, bottomLeft}; }
    [[nodiscard]] double area() const;
    /// Either orientation; a crossed outline or a nearly straight corner is not convex.
    [[nodiscard]] bool isConvex() const;
    /// The largest distance between corresponding corners.
    [[nodiscard]] double distance(const NowQuad& other) const;
    /// `fraction` (0 … 1) of the way toward `other`, corner by corner.
    [[nodiscard]] NowQuad moved(const NowQuad& other, double fraction) const;
    /// A point on an edge is inside.
    [[nodiscard]] bool contains(QPointF point) const;

    /// The page among the outlines detected now: the one that nearly repeats the last frame's page, else of
    /// the previous page and the convex outlines the one holding the most text centres, the tightest on a
    /// tie. Nothing when none holds any text.
    [[nodiscard]] static std::optional<NowQuad> choose(const std::optional<NowQuad>& previous,
                                                       std::span<const NowQuad> candidates,
                                                       std::span<const QRectF> textBoxes);

    /// The corners in the coordinates of a view of `size` that an image of `aspect` (width ÷ height) fills,
    /// overflowing in one direction. Four zero points when the size or the aspect is not positive.
    [[nodiscard]] std::array<QPointF, 4> points(QSizeF size, double aspect) const;

    QPointF topLeft;
    QPointF topRight;
    QPointF bottomRight;
    QPointF bottomLeft;

    /// Exact, coordinate by coordinate.
    friend bool operator==(const NowQuad& a, const NowQuad& b);
};

} // namespace plivok
