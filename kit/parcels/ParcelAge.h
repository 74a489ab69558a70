#pragma once

#include "base/UnixTime.h"

#include <cstdint>
#include <optional>

namespace plivok {

/// How old a parcel's own send time may be.
struct ParcelAge {
    /// 14 days.
    static constexpr double limit = 1'209'600.0;

    /// Older than the limit; exactly the limit still passes, and no send time never counts as old.
    [[nodiscard]] static constexpr bool isTooOld(std::optional<std::int64_t> sent, UnixTime now)
    {
        return sent && now.seconds - double(*sent) > limit;
    }
    /// `date` lies within `limit` seconds of `reference` either way, and `span` does not pass `limit`.
    [[nodiscard]] static constexpr bool isClose(std::optional<UnixTime> date, UnixTime reference, double span,
                                                double limit)
    {
        if (!date || span > limit)
            return false;
        const double apart = reference.seconds - date->seconds;
        return apart >= -limit && apart <= limit;
    }
};

} // namespace plivok
