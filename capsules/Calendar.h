#pragma once

#include "base/UnixTime.h"

#include <QStringView>

#include <unicode/timezone.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace plivok {

/// The Gregorian calendar in one time zone: days, weekdays and clock times as the owner reads them on
/// the wall. A value that never changes; each call works on a copy of its own, so one calendar may be
/// shared between threads.
class Calendar {
public:
    /// The zone the process runs in: TZ when it is set, else the system's.
    [[nodiscard]] static Calendar current();
    /// Nothing for a zone id that the time zone data does not know.
    [[nodiscard]] static std::optional<Calendar> inZone(QStringView id);

    [[nodiscard]] const icu::TimeZone& zone() const { return *zone_; }

    /// Weekdays as the calendar numbers them.
    static constexpr int sunday = 1;
    static constexpr int monday = 2;

    struct Parts {
        int hour = 0;
        int minute = 0;
        int second = 0;
        /// 1 for Sunday to 7 for Saturday.
        int weekday = 1;
        /// Counts days across the era, so two instants share it exactly when they fall on one day.
        std::int64_t day = 0;
    };
    /// The wall-clock reading of an instant; nothing when the calendar cannot place it.
    [[nodiscard]] std::optional<Parts> parts(UnixTime time) const;

    /// The first instant of the instant's day.
    [[nodiscard]] std::optional<UnixTime> startOfDay(UnixTime time) const;
    /// The same clock time `days` days later (or earlier).
    [[nodiscard]] std::optional<UnixTime> addingDays(UnixTime time, int days) const;
    /// `hours` whole hours later, however the wall clock moves meanwhile.
    [[nodiscard]] std::optional<UnixTime> addingHours(UnixTime time, int hours) const;
    /// That clock time on the instant's day. A time that the wall clock skips becomes the first one it
    /// shows after the gap; a time that it shows twice is the first of the two.
    [[nodiscard]] std::optional<UnixTime> settingTime(UnixTime day, int hour, int minute, int second) const;
    /// Calendar days from the day of `from` to the day of `time`: 0 on the same day, negative before it.
    [[nodiscard]] std::int64_t dayOffset(UnixTime time, UnixTime from) const;

private:
    explicit Calendar(std::shared_ptr<const icu::TimeZone> zone) : zone_(std::move(zone)) {}

    std::shared_ptr<const icu::TimeZone> zone_;
};

} // namespace plivok
