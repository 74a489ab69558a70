#pragma once

#include <QRectF>
#include <QRegion>

namespace plivok {

/// The outline of the welcome card and the deck under it, in device pixels. Without a compositor the
/// panel keeps only this of itself, so the card's corners and the deck's edges show the desktop.
struct WelcomeShape {
    /// A rounded rectangle given in points, on whole device pixels: a pixel belongs to it when its
    /// centre lies inside.
    [[nodiscard]] static QRegion rounded(const QRectF& rect, double radius, double scale);
    /// The card whose top edge is `top` below the panel's, and the `under` deck layers behind it.
    [[nodiscard]] static QRegion of(double top, int under, double scale);
};

} // namespace plivok
