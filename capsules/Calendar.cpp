/*
 * Converts between instants and wall-clock readings through ICU. Each calculation builds its own
 * ICU calendar from the shared zone, reads or changes that one and drops it, so calls share no
 * mutable state. The helpers turn ICU's status codes into empty results.
 */
#include "capsules/Calendar.h"

#include <unicode/gregocal.h>

#include <cmath>

namespace plivok {

namespace {

// A working calendar set to `time`; nothing when the time cannot be held or the library refuses.
std::unique_ptr<icu::GregorianCalendar> calendarAt(const icu::TimeZone& zone, UnixTime time)
{
    if (!std::isfinite(time.seconds))
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        return nullptr;
    // Settles clock times that a zone change repeats or skips. settingTime depends on both
    // options, which outlast its clear().
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    // ICU counts milliseconds, UnixTime seconds.
    calendar->setTime(time.seconds * 1000.0, status);
    return U_FAILURE(status) ? nullptr : std::move(calendar);
}

std::optional<UnixTime> timeOf(const icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return UnixTime{millis / 1000.0};
}

// The field decides what is kept: a day keeps the clock time, so it may span 23 or 25 hours, while
// an hour is a fixed length of elapsed time.
std::optional<UnixTime> adding(const icu::TimeZone& zone, UnixTime time, UCalendarDateFields field, int amount)
{
    const auto calendar = calendarAt(zone, time);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(field, amount, status);
    return U_FAILURE(status) ? std::nullopt : timeOf(*calendar);
}

} // namespace

Calendar Calendar::current()
{
    // ICU hands over a new object, which the shared pointer then owns.
    return Calendar{std::shared_ptr<const icu::TimeZone>(icu::TimeZone::detectHostTimeZone())};
}

std::optional<Calendar> Calendar::inZone(QStringView id)
{
    const icu::UnicodeString name(reinterpret_cast<const char16_t*>(id.utf16()), int32_t(id.size()));
    std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::createTimeZone(name));
    // ICU answers an unknown id with its unknown zone rather than null, so both are refused.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        return std::nullopt;
    return Calendar{std::move(zone)};
}

std::optional<Calendar::Parts> Calendar::parts(UnixTime time) const
{
    const auto calendar = calendarAt(*zone_, time);
    if (!calendar)
        return std::nullopt;
    // ICU calls do nothing once the status holds a failure, so one check after the last get covers
    // them all.
    UErrorCode status = U_ZERO_ERROR;
    Parts parts;
    parts.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    parts.minute = calendar->get(UCAL_MINUTE, status);
    parts.second = calendar->get(UCAL_SECOND, status);
    parts.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    parts.day = calendar->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return parts;
}

std::optional<UnixTime> Calendar::startOfDay(UnixTime time) const
{
    // Where the clock skips midnight, the day starts at the first instant after the gap.
    return settingTime(time, 0, 0, 0);
}

std::optional<UnixTime> Calendar::addingDays(UnixTime time, int days) const
{
    return adding(*zone_, time, UCAL_DATE, days);
}

std::optional<UnixTime> Calendar::addingHours(UnixTime time, int hours) const
{
    return adding(*zone_, time, UCAL_HOUR_OF_DAY, hours);
}

std::optional<UnixTime> Calendar::settingTime(UnixTime day, int hour, int minute, int second) const
{
    const auto calendar = calendarAt(*zone_, day);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t year = calendar->get(UCAL_EXTENDED_YEAR, status);
    const int32_t dayOfYear = calendar->get(UCAL_DAY_OF_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Year and day of year are read before this wipes the fields; the two name the date without a
    // month or an era.
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, year);
    calendar->set(UCAL_DAY_OF_YEAR, dayOfYear);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, second);
    calendar->set(UCAL_MILLISECOND, 0);
    return timeOf(*calendar);
}

std::int64_t Calendar::dayOffset(UnixTime time, UnixTime from) const
{
    // From 23:59 to 00:01 the next day is 1, though only two minutes passed. An instant that
    // cannot be read gives 0 too.
    const auto to = parts(time);
    const auto start = parts(from);
    return to && start ? to->day - start->day : 0;
}

} // namespace plivok
