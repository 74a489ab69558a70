#pragma once

#include "base/UnixTime.h"
#include "capsules/Calendar.h"
#include "capsules/CapsuleSlot.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace plivok {

/// Every text that says when a capsule lands, in the interface language: the dial's labels, a landing
/// time, and the sentences shown for a capsule that was set or that waits. Days and clock times are read
/// in the calendar passed in. Pure; callable from any thread.
namespace CapsuleWords {

/// A label in two lines; the upper one may be missing.
struct Lines {
    std::optional<QString> upper;
    QString lower;

    friend bool operator==(const Lines&, const Lines&) = default;
};

/// The clock time in the locale's own hour style, hours without a leading zero.
[[nodiscard]] QString time(UnixTime date, const Calendar& calendar);
/// "dziś 9:05", "jutro 21:30", else the short weekday and the time.
[[nodiscard]] QString when(const CapsuleSlot::When& when, UnixTime now, const Calendar& calendar);
/// One line for a slot; a named moment names it.
[[nodiscard]] QString title(const CapsuleSlot& slot, UnixTime now, const Calendar& calendar);
/// Two lines for a slot.
[[nodiscard]] Lines lines(const CapsuleSlot& slot, UnixTime now, const Calendar& calendar);
/// The sentence for a capsule just set: "Wyląduje …".
[[nodiscard]] QString landing(const CapsuleSlot::When& when, UnixTime now, const Calendar& calendar);
/// The sentence for a capsule that waits: "Czeka …"; empty for one that lands at once.
[[nodiscard]] QString waiting(const CapsuleSlot::When& when, UnixTime now, const Calendar& calendar);
/// Calendar days from the day of `now` to the day of `date`.
[[nodiscard]] std::int64_t dayOffset(UnixTime date, UnixTime now, const Calendar& calendar);
/// The locale's short weekday name, without a closing full stop.
[[nodiscard]] QString shortWeekday(UnixTime date, const Calendar& calendar);

} // namespace CapsuleWords

} // namespace plivok
