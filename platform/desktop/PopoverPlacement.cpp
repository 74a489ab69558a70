/*
 * Computes where a window goes beside an anchor, from rectangles alone. place first asks edgeOf
 * which screen edge the anchor belongs to, then solves two independent axes: along that edge,
 * where the window is centred or led, and across it, where it touches the anchor or the free area.
 * fallbackAnchor makes up an anchor in a corner of the screen, from the same insets that edgeOf
 * uses. Nothing is stored between calls.
 */
#include "platform/desktop/PopoverPlacement.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plivok {

namespace {

struct Insets {
    qreal top, bottom, left, right;
};

Insets insetsOf(const QRectF& screen, const QRectF& available)
{
    // A screen from y 0 with free space from y 32 has a top inset of 32. Free space reaching
    // beyond the screen counts as 0, not as a negative inset.
    return {
        std::max<qreal>(0, available.top() - screen.top()), std::max<qreal>(0, screen.bottom() - available.bottom()),
        std::max<qreal>(0, available.left() - screen.left()), std::max<qreal>(0, screen.right() - available.right())};
}

bool horizontal(PanelEdge edge)
{
    return edge == PanelEdge::top || edge == PanelEdge::bottom;
}

qreal snap(qreal value, qreal scale)
{
    // Rounds to whole device pixels: 10.3 at scale 1.5 is 15.45 pixels, becomes 15, and returns as
    // 10. A scale of zero or less leaves the value alone, which also avoids dividing by zero.
    return scale > 0 ? std::round(value * scale) / scale : value;
}

} // namespace

PanelEdge PopoverPlacement::edgeOf(const QRectF& anchor, const QRectF& screen, const QRectF& available)
{
    const auto centre = anchor.center();
    const auto insets = insetsOf(screen, available);
    // An anchor inside a reserved strip belongs to that strip, even if another screen edge is
    // nearer, as in a corner. Only an anchor outside them all is settled by distance below.
    if (insets.top > 0 && centre.y() < available.top())
        return PanelEdge::top;
    if (insets.bottom > 0 && centre.y() > available.bottom())
        return PanelEdge::bottom;
    if (insets.left > 0 && centre.x() < available.left())
        return PanelEdge::left;
    if (insets.right > 0 && centre.x() > available.right())
        return PanelEdge::right;
    const std::array<std::pair<qreal, PanelEdge>, 4> distances{{
        {centre.y() - screen.top(), PanelEdge::top},
        {screen.bottom() - centre.y(), PanelEdge::bottom},
        {centre.x() - screen.left(), PanelEdge::left},
        {screen.right() - centre.x(), PanelEdge::right},
    }};
    // The first of equals wins, so a point in the middle counts as under a top panel.
    return std::min_element(distances.begin(), distances.end(),
                            [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
}

Placement PopoverPlacement::place(const PlacementRequest& request)
{
    const auto& anchor = request.anchor;
    const auto& free = request.available;
    Placement result;
    result.edge = edgeOf(anchor, request.screen, free);
    const bool along = horizontal(result.edge);

    const qreal length = along ? request.window.width() : request.window.height();
    const qreal low = along ? free.left() : free.top();
    const qreal high = along ? free.right() : free.bottom();
    qreal centre = along ? anchor.center().x() : anchor.center().y();

    qreal start = 0;
    if (request.lead) {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires, when the free range is shorter than two insets.
        centre = std::clamp(centre, low + request.inset, std::max(low + request.inset, high - request.inset));
        result.toward = centre > (low + high) / 2 ? -1 : 1;
        // The lead is counted from the end nearer the screen's side. With free space 0 to 1920,
        // width 400 and lead 40, a centre of 1800 gives toward -1 and start 1440, so the window
        // ends at 1840, 40 past the centre.
        start = result.toward > 0 ? centre - *request.lead : centre - (length - *request.lead);
    } else {
        start = centre - length / 2;
        // The max is applied last, so a window longer than the free range starts at its low end
        // and runs over at the high end.
        start = std::max(low, std::min(start, high - length));
        result.toward = centre > (low + high) / 2 ? -1 : 1;
    }

    qreal across = 0;
    switch (result.edge) {
    case PanelEdge::top:
        // Whichever lies further in wins: an anchor ending at 28 under free space from 32 puts the
        // window at 32.
        across = std::max(anchor.bottom(), free.top());
        break;
    case PanelEdge::bottom:
        across = std::min(anchor.top(), free.bottom()) - request.window.height();
        break;
    case PanelEdge::left:
        across = std::max(anchor.right(), free.left());
        break;
    case PanelEdge::right:
        across = std::min(anchor.left(), free.right()) - request.window.width();
        break;
    }

    start = snap(start, request.scale);
    across = snap(across, request.scale);
    result.origin = along ? QPointF{start, across} : QPointF{across, start};
    // Taken after snapping, so the offset still points at the anchor's centre and absorbs the
    // rounding.
    result.anchorOffset = centre - start;
    return result;
}

QRectF PopoverPlacement::fallbackAnchor(const QRectF& screen, const QRectF& available)
{
    const auto insets = insetsOf(screen, available);
    const std::array<std::pair<qreal, PanelEdge>, 4> strips{{
        {insets.top, PanelEdge::top},
        {insets.bottom, PanelEdge::bottom},
        {insets.left, PanelEdge::left},
        {insets.right, PanelEdge::right},
    }};
    const auto widest =
        *std::max_element(strips.begin(), strips.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // With no strip at all, a 24-unit square at the top right is used.
    const qreal size = widest.first > 0 ? widest.first : 24;
    switch (widest.first > 0 ? widest.second : PanelEdge::top) {
    case PanelEdge::top:
        // A top strip of 32 on a 1920-wide screen at the origin gives a square at 1888, 0, whose
        // centre edgeOf again assigns to the top.
        return {screen.right() - size, screen.top(), size, size};
    case PanelEdge::bottom:
        return {screen.right() - size, screen.bottom() - size, size, size};
    case PanelEdge::left:
        return {screen.left(), screen.bottom() - size, size, size};
    case PanelEdge::right:
        return {screen.right() - size, screen.bottom() - size, size, size};
    }
    return {};
}

} // namespace plivok
