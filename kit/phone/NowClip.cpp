/*
 * Finds frames by index or time; `offset` relies on `time` and so throws for an empty clip, while
 * `index` falls back to 0.
 */
#include "kit/phone/NowClip.h"

#include "kit/phone/NowTapeError.h"

namespace plivok {

double NowClip::time(std::ptrdiff_t index) const
{
    if (index < 0 || index >= count())
        throw NowTapeError{NowTapeError::Case::outsideClip};
    return frames()[std::size_t(index)].time;
}

double NowClip::offset(std::ptrdiff_t index) const
{
    return time(index) - time(0);
}

std::ptrdiff_t NowClip::index(double nearOffset) const
{
    return ring_.nearest(start() + nearOffset).value_or(0);
}

} // namespace plivok
