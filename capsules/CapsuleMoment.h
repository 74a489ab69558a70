#pragma once

#include "base/UnixTime.h"
#include "capsules/Calendar.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace plivok {

/// A landing time with a name of its own, marked on the dial.
enum class CapsuleMoment { sit, evening, morning, monday };

constexpr auto rawValues(CapsuleMoment)
{
    using namespace std::string_view_literals;
    return std::array{std::pair{CapsuleMoment::sit, "sit"sv}, std::pair{CapsuleMoment::evening, "evening"sv},
                      std::pair{CapsuleMoment::morning, "morning"sv}, std::pair{CapsuleMoment::monday, "monday"sv}};
}

namespace CapsuleMoments {

/// The timed moments still worth offering, earliest first: this evening at 20:00 while it is at least a
/// quarter of an hour away, tomorrow at 09:00, and the coming Monday at 09:00 when it lies within a week
/// and is not already tomorrow.
[[nodiscard]] std::vector<std::pair<CapsuleMoment, UnixTime>> upcoming(UnixTime now, const Calendar& calendar);

} // namespace CapsuleMoments

} // namespace plivok
