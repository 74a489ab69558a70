/*
 * Keeps a short trail of pointer samples and answers from it whether the popover should open or
 * may close; until sample() has run, each answer is false.
 */
#include "app/statusbar/PlivTracking.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace plivok {

void PlivTracking::sample(double now, QPointF cursor)
{
    trail_.push_back({now, cursor});
    while (!trail_.empty() && now - trail_.front().time > kept)
        trail_.pop_front();
}

bool PlivTracking::heading(double now, QPointF centre) const
{
    if (trail_.empty())
        return false;
    const Sample& oldest = trail_.front();
    const QPointF cursor = trail_.back().at;
    const double dt = now - oldest.time;
    if (dt <= 0.02)
        return false;
    // Where the pointer will be in a moment at its present speed.
    const QPointF ahead = (cursor - oldest.at) / dt * lookAhead;
    const double length = std::hypot(ahead.x(), ahead.y());
    // At 0.35 s ahead, 105 pixels mean 300 pixels a second: 40 pixels in 0.1 s give 140 and pass.
    if (length <= fast)
        return false;
    const QPointF toCentre = centre - cursor;
    // The clamp keeps the nearest point between the cursor and the predicted end, so when moving
    // away the cursor itself is measured.
    const double along =
        std::clamp((toCentre.x() * ahead.x() + toCentre.y() * ahead.y()) / (length * length), 0.0, 1.0);
    return QLineF(cursor + along * ahead, centre).length() < near;
}

bool PlivTracking::opens(double now, QPointF centre) const
{
    if (trail_.empty())
        return false;
    return QLineF(trail_.back().at, centre).length() < near || heading(now, centre);
}

bool PlivTracking::closes(double now, QPointF centre, std::optional<QRectF> window, double shownAt) const
{
    if (trail_.empty())
        return false;
    const QPointF cursor = trail_.back().at;
    // Opening takes 220 pixels and closing 320, so small moves around one limit don't make the
    // popover flicker.
    const bool far = QLineF(cursor, centre).length() > away
                     && (!window || !window->adjusted(-margin, -margin, margin, margin).contains(cursor));
    return far && !heading(now, centre) && now - shownAt > minimumOpen;
}

} // namespace plivok
