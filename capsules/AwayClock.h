#pragma once

#include "base/UnixTime.h"

#include <optional>

namespace plivok {

/// Remembers when the user left, and tells on return whether the absence was more than a glance away.
struct AwayClock {
    static constexpr double minimumAway = 15;

    std::optional<UnixTime> leftAt;

    /// Replaces an earlier departure.
    void leave(UnixTime at) { leftAt = at; }
    /// True when `at` lies strictly more than `minimumAway` after the departure; the departure is then
    /// forgotten either way, so a second call gives false.
    bool back(UnixTime at)
    {
        const bool long_ = leftAt && at.seconds - leftAt->seconds > minimumAway;
        leftAt.reset();
        return long_;
    }

    friend bool operator==(const AwayClock&, const AwayClock&) = default;
};

} // namespace plivok
