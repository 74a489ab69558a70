/*
 * Builds the list of landing times once, in the constructor, and answers queries on it by index.
 * Untimed slots come first, then quarters, then hours; the named moments are matched last, because
 * they mark slots that must already exist. The queries that look for a time skip slots without
 * one.
 */
#include "capsules/CapsuleDial.h"

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

// The spacing of quarter hours, with a second's room for instants that carry a fraction.
constexpr double widerThanQuarter = 901;

} // namespace

CapsuleDial::CapsuleDial(UnixTime now, const Calendar& calendar, bool offersSit)
{
    using When = CapsuleSlot::When;
    using Depth = CapsuleSlot::Depth;
    slots_.push_back({When::now(), std::nullopt, Depth::major});
    if (offersSit)
        slots_.push_back({When::sit(), CapsuleMoment::sit, Depth::moment});

    // At 10:07 the lead gives 10:12, so the quarters are 10:15, 10:30, 10:45 and 11:00. The loop
    // leaves `quarter` at 11:15, the first one past the fine span, and the hours go on from there
    // at 12:00 without repeating a slot.
    UnixTime quarter = quarterAtOrAfter(UnixTime{now.seconds + lead}, calendar);
    while (quarter.seconds <= now.seconds + fineSpan) {
        const auto parts = calendar.parts(quarter);
        slots_.push_back({When::at(quarter), std::nullopt, parts && parts->minute == 0 ? Depth::major : Depth::minor});
        quarter.seconds += step;
    }

    std::optional<std::int64_t> previousDay;
    // The fallback keeps the loop moving when the calendar cannot add an hour.
    for (UnixTime hour = hourAtOrAfter(quarter, calendar); hour.seconds <= now.seconds + horizon;
         hour = calendar.addingHours(hour, 1).value_or(UnixTime{hour.seconds + 3'600})) {
        const auto parts = calendar.parts(hour);
        if (!parts || parts->hour < firstHour || parts->hour > lastHour)
            continue;
        // The first hour listed for each day is major; `previousDay` starts empty, so the very
        // first one is too.
        slots_.push_back({When::at(hour), std::nullopt, previousDay != parts->day ? Depth::major : Depth::minor});
        previousDay = parts->day;
    }

    for (const auto& [moment, date] : CapsuleMoments::upcoming(now, calendar)) {
        // Only an exactly equal time matches, and a moment without a slot is left out.
        const auto found =
            std::ranges::find(slots_, std::optional(date), [](const CapsuleSlot& slot) { return slot.when.date(); });
        if (found == slots_.end())
            continue;
        found->moment = moment;
        found->depth = Depth::moment;
    }
}

std::optional<CapsuleDial> CapsuleDial::of(std::vector<CapsuleSlot> list)
{
    if (list.empty())
        return std::nullopt;
    return CapsuleDial{std::move(list)};
}

UnixTime CapsuleDial::quarterAtOrAfter(UnixTime date, const Calendar& calendar)
{
    const auto parts = calendar.parts(date);
    if (!parts)
        return date;
    const double fraction = date.seconds - std::floor(date.seconds);
    // 10:07:30.5 goes back 450.5 seconds to 10:00 and then forward one step to 10:15. Taking off
    // the fraction lets quarters equal the moments' whole-second times.
    UnixTime back{date.seconds - double((parts->minute % 15) * 60 + parts->second) - fraction};
    if (back < date)
        back.seconds += step;
    return back;
}

UnixTime CapsuleDial::hourAtOrAfter(UnixTime date, const Calendar& calendar)
{
    const auto parts = calendar.parts(date);
    if (!parts || (parts->minute == 0 && parts->second == 0))
        return date;
    // 11:15:00 gives 11:15 + 3600 - 900 seconds, which is 12:00.
    return UnixTime{date.seconds + 3'600 - 60.0 * parts->minute - parts->second};
}

const CapsuleSlot& CapsuleDial::slot(qsizetype index) const
{
    // The clamp needs at least one slot: the public constructor always adds one, and `of` refuses
    // an empty list.
    return slots_[std::size_t(std::clamp<qsizetype>(index, 0, lastIndex()))];
}

std::vector<qsizetype> CapsuleDial::momentIndexes() const
{
    std::vector<qsizetype> indexes;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].depth == CapsuleSlot::Depth::moment)
            indexes.push_back(qsizetype(i));
    return indexes;
}

qsizetype CapsuleDial::nearestIndex(UnixTime date) const
{
    qsizetype best = 0;
    std::optional<double> bestDistance;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto at = slots_[i].when.date();
        if (!at)
            continue;
        const double distance = std::abs(at->seconds - date.seconds);
        // Strictly less, so on a tie the slot with the lower index stays.
        if (!bestDistance || distance < *bestDistance) {
            best = qsizetype(i);
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<qsizetype> CapsuleDial::index(const CapsuleSlot::When& when) const
{
    const auto found = std::ranges::find(slots_, when, &CapsuleSlot::when);
    if (found == slots_.end())
        return std::nullopt;
    return qsizetype(found - slots_.begin());
}

std::optional<qsizetype> CapsuleDial::hourlyStart() const
{
    std::optional<UnixTime> previous;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto at = slots_[i].when.date();
        if (!at)
            continue;
        // After 10:45, 11:00 is still only 900 seconds on, so the answer is 12:00, even if 11:00
        // came from the hourly loop.
        if (previous && at->seconds - previous->seconds > widerThanQuarter)
            return qsizetype(i);
        previous = at;
    }
    return std::nullopt;
}

} // namespace plivok
