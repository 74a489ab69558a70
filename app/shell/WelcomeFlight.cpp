/*
 * Pure arithmetic without state: progressAt() turns elapsed time into the progress that pose()
 * takes, and fade() works on the scale that pose() gives.
 */
#include "app/shell/WelcomeFlight.h"

#include <algorithm>

namespace plivok {

FlightPose WelcomeFlight::pose(int layer, QPointF from, QPointF to, double progress)
{
    static constexpr double opacities[] = {1.0, 0.34, 0.15};
    const int k = std::clamp(layer, 0, 2);
    // Layer 2 stays put until progress 0.24 and arrives at 1.24, which is endProgress.
    const double e = std::clamp(progress - stagger * k, 0.0, 1.0);
    return {from + e * (to - from), 1 - (1 - finalScale) * e, tilt * std::min(e / 0.3, 1.0), opacities[k]};
}

double WelcomeFlight::progressAt(double elapsed)
{
    const double t = std::clamp(elapsed / seconds, 0.0, 1.0);
    // Halfway, at 0.4 seconds, this gives 0.75 * 1.24 = 0.93.
    return (1 - (1 - t) * (1 - t)) * endProgress;
}

double WelcomeFlight::fade(double scale)
{
    return std::clamp((scale - finalScale) / 0.12, 0.0, 1.0);
}

} // namespace plivok
