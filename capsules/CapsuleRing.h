#pragma once

#include "base/UnixTime.h"

#include <algorithm>

namespace plivok {

/// How much of a waiting capsule's time has passed, for the ring drawn around it.
namespace CapsuleRing {

/// From 0 at the start to 1 at the end; 1 when the span is empty or reversed.
[[nodiscard]] inline double fraction(UnixTime start, UnixTime end, UnixTime now)
{
    const double span = end.seconds - start.seconds;
    if (!(span > 0))
        return 1;
    const double share = (now.seconds - start.seconds) / span;
    if (!(share > 0))
        return 0;
    return std::min(share, 1.0);
}

} // namespace CapsuleRing

} // namespace plivok
