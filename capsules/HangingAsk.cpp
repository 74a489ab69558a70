/*
 * Measures the waiting time an ask has left, in seconds or as a share.
 */
#include "capsules/HangingAsk.h"

#include <algorithm>

namespace plivok {

double HangingAsk::remaining(ReferenceTime now) const
{
    return std::max(deadline.seconds - now.seconds, 0.0);
}

double HangingAsk::remainingFraction(ReferenceTime now) const
{
    const double total = deadline.seconds - arrived.seconds;
    // Negated so that a NaN span gives 0 as well.
    if (!(total > 0))
        return 0;
    return std::clamp((deadline.seconds - now.seconds) / total, 0.0, 1.0);
}

} // namespace plivok
