#include "capsules/CapsuleBreaks.h"

namespace plivok {

namespace {

// Negative when the clock went back, which then never counts as a long absence.
double lengthSince(const std::optional<UnixTime>& start, UnixTime at)
{
    return start ? at.seconds - start->seconds : 0;
}

} // namespace

void CapsuleBreaks::lock(UnixTime at)
{
    if (away == Away::locked)
        return;
    if (!away)
        awaySince = at;
    away = Away::locked;
}

void CapsuleBreaks::unlock(UnixTime at)
{
    if (away != Away::locked)
        return;
    if (awaySince && lengthSince(awaySince, at) >= lockedBreak)
        lastReturn = at;
    awaySince.reset();
    away.reset();
}

void CapsuleBreaks::update(UnixTime at, double idle)
{
    if (away == Away::locked)
        return;
    // A NaN idle time fails both comparisons and changes nothing.
    if (idle >= idleBreak && !away) {
        away = Away::idle;
        awaySince = UnixTime{at.seconds - idle};
    } else if (idle < activeIdle && away == Away::idle) {
        if (awaySince && lengthSince(awaySince, at) >= idleBreak)
            lastReturn = at;
        awaySince.reset();
        away.reset();
    }
}

void CapsuleBreaks::dropIdle()
{
    if (away != Away::idle)
        return;
    awaySince.reset();
    away.reset();
}

} // namespace plivok
