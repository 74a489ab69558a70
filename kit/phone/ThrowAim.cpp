/*
 * Picks a target by angle alone: how far away an aim lies plays no part, and all angles are
 * measured at the fling's origin.
 */
#include "kit/phone/ThrowAim.h"

#include <cmath>

namespace plivok::ThrowAim {

namespace {

/// The angle of a direction from straight up (y grows downward), positive toward growing x.
double angleFromUp(double dx, double dy)
{
    return std::atan2(dx, -dy);
}

} // namespace

std::optional<QString> choose(std::span<const Aim> among, QPointF vector, QPointF origin, QPointF ahead)
{
    // The negated comparisons also turn away a vector holding NaN.
    if (!(vector.y() < 0) || !(std::hypot(vector.x(), vector.y()) >= shortestFling))
        return std::nullopt;
    const double fling = angleFromUp(vector.x(), vector.y());
    const double straight = angleFromUp(ahead.x() - origin.x(), ahead.y() - origin.y());
    const Aim* best = nullptr;
    double bestDeviation = 0;
    for (const Aim& aim : among) {
        if (!(aim.y < origin.y()))
            continue;
        const double angle = angleFromUp(aim.x - origin.x(), aim.y - origin.y());
        if (angle == straight)
            continue;
        const double deviation = std::abs(fling - angle);
        // The last term favours straight ahead. In degrees, an aim 40 off straight has a margin of
        // 6: a fling at 23 fails 23 > 17 + 6, one at 24 passes 24 > 16 + 6.
        if (!(std::abs(fling - straight) > deviation + 0.15 * std::abs(angle - straight)))
            continue;
        if (!best || deviation < bestDeviation) {
            best = &aim;
            bestDeviation = deviation;
        }
    }
    if (!best)
        return std::nullopt;
    return best->id;
}

} // namespace plivok::ThrowAim
