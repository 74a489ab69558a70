#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace plivok {

/// The screen edge that holds the panel an icon sits in.
enum class PanelEdge { top, bottom, left, right };

/// What a window hangs from and where it may go. Every rectangle is in the same logical coordinates,
/// with y growing downwards, as the windowing system reports them.
struct PlacementRequest {
    QSizeF window;
    /// The icon; where its place is unknown, the point last clicked or the panel's corner.
    QRectF anchor;
    /// The whole screen that shows the anchor, and the part of it that panels and docks leave free.
    QRectF screen;
    QRectF available;
    /// Device pixels per logical unit, so that the window lands on whole device pixels.
    qreal scale = 1;
    /// Without a lead the window is centred on the anchor and kept wholly inside the free area. With one,
    /// the anchor's centre stays that far from the window's end on the side of the nearer screen edge, and
    /// the window may reach past the screen where the anchor is close to it.
    std::optional<qreal> lead;
    /// With a lead: the anchor's centre is taken no closer than this to the ends of the free area.
    qreal inset = 0;
};

struct Placement {
    /// The window's top-left corner.
    QPointF origin;
    PanelEdge edge = PanelEdge::top;
    /// Along the panel, the window opens this way from the anchor: +1 right or down, -1 left or up.
    int toward = 1;
    /// The anchor's centre along the panel, measured from the window's top-left corner.
    qreal anchorOffset = 0;
};

/// Where popovers and panels go so that they hang off the tray icon, whichever edge its panel is on.
class PopoverPlacement {
public:
    /// The edge of the panel that holds the anchor: the reserved strip it lies in, else the nearest edge.
    [[nodiscard]] static PanelEdge edgeOf(const QRectF& anchor, const QRectF& screen, const QRectF& available);

    [[nodiscard]] static Placement place(const PlacementRequest& request);

    /// An anchor for when neither the icon's place nor a click is known: the far end of the widest
    /// reserved strip, where trays usually sit; the top right corner when nothing is reserved.
    [[nodiscard]] static QRectF fallbackAnchor(const QRectF& screen, const QRectF& available);
};

} // namespace plivok
