/*
 * Computes each pose from its arguments alone; deckLayer() only picks a depth and visibility for
 * deck().
 */
#include "app/ui/Poses.h"

namespace plivok::Poses {

Pose deck(double depth, bool hidden)
{
    // Depth 2 gives scale 0.88 and a shift of 24 points down.
    return {1 - 0.06 * depth, 12 * depth, hidden ? 0.0 : 1.0};
}

Pose deckLayer(int n, int under)
{
    if (under >= n)
        return deck(n, false);
    return deck(0, true);
}

Pose intoIcon(bool active, double rise)
{
    if (!active)
        return {};
    return {0.06, -rise, 0};
}

} // namespace plivok::Poses
