#pragma once

#include "base/Json.h"
#include "base/UnixTime.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace plivok {

/// The owner's absences from the computer, as screen locks, sleeps and idle samples tell them. Only an
/// absence long enough counts as a return: a sit capsule lands after the owner has really been away.
/// Nothing here reads a clock; every date comes from the caller.
struct CapsuleBreaks {
    enum class Away { locked, idle };

    /// The shortest locked absence that counts as a return.
    static constexpr double lockedBreak = 300;
    /// The idle time that opens an idle absence, and the shortest idle absence that counts as a return.
    static constexpr double idleBreak = 600;
    /// Below this idle time the owner is active again.
    static constexpr double activeIdle = 5;

    /// When the open absence began; absent while `away` is.
    std::optional<UnixTime> awaySince;
    std::optional<Away> away;
    /// The end of the last absence that counted as a return; never cleared.
    std::optional<UnixTime> lastReturn;

    /// The screen was locked, or the machine went to sleep. An idle absence keeps its start.
    void lock(UnixTime at);
    /// Neither locked nor asleep any more. Ends only a locked absence; an idle one ends by samples.
    void unlock(UnixTime at);
    /// One sample of the seconds since the last input. Changes nothing while locked.
    void update(UnixTime at, double idle);
    /// Forgets an open idle absence without recording a return, for when nobody watches the idle time
    /// any more: a return seen later would be one that never happened.
    void dropIdle();

    [[nodiscard]] bool returned(UnixTime after) const { return lastReturn && lastReturn->seconds > after.seconds; }
    [[nodiscard]] bool isAway() const { return away.has_value(); }

    static auto json()
    {
        return Json::fields(Json::field("awaySince", &CapsuleBreaks::awaySince),
                            Json::field("away", &CapsuleBreaks::away),
                            Json::field("lastReturn", &CapsuleBreaks::lastReturn));
    }

    friend bool operator==(const CapsuleBreaks&, const CapsuleBreaks&) = default;
};

constexpr auto rawValues(CapsuleBreaks::Away)
{
    using namespace std::string_view_literals;
    return std::array{std::pair{CapsuleBreaks::Away::locked, "locked"sv},
                      std::pair{CapsuleBreaks::Away::idle, "idle"sv}};
}

} // namespace plivok
