/*
 * Works out the named landing times from the start of today, with day steps and clock times taken
 * from the calendar. They are added in time order, and one that cannot be computed is left out.
 */
#include "capsules/CapsuleMoment.h"

namespace plivok {

namespace {

constexpr double day = 86'400;
constexpr double eveningLead = 900;
constexpr double week = 604'800;

} // namespace

std::vector<std::pair<CapsuleMoment, UnixTime>> CapsuleMoments::upcoming(UnixTime now, const Calendar& calendar)
{
    std::vector<std::pair<CapsuleMoment, UnixTime>> moments;
    const UnixTime today = calendar.startOfDay(now).value_or(now);
    // A fixed 24 hours stands in only when the calendar cannot add a day.
    const auto nextDay = [&](UnixTime from) {
        return calendar.addingDays(from, 1).value_or(UnixTime{from.seconds + day});
    };

    if (const auto evening = calendar.settingTime(today, 20, 0, 0);
        evening && evening->seconds - now.seconds >= eveningLead)
        moments.emplace_back(CapsuleMoment::evening, *evening);

    if (const auto morning = calendar.settingTime(nextDay(today), 9, 0, 0))
        moments.emplace_back(CapsuleMoment::morning, *morning);

    // From the day after tomorrow on, so a Monday that is already tomorrow's morning is not offered twice.
    UnixTime candidate = calendar.addingDays(today, 2).value_or(today);
    bool found = false;
    // Seven days in a row cover every weekday.
    for (int looked = 0; looked < 7 && !found; ++looked) {
        const auto parts = calendar.parts(candidate);
        if (parts && parts->weekday == Calendar::monday)
            found = true;
        else
            candidate = nextDay(candidate);
    }
    if (!found)
        return moments;
    // On a Sunday the search finds the Monday eight days on, which is too far. On a Monday, next
    // week's is offered from 09:00 but not at 08:00.
    if (const auto monday = calendar.settingTime(candidate, 9, 0, 0); monday && monday->seconds - now.seconds <= week)
        moments.emplace_back(CapsuleMoment::monday, *monday);
    return moments;
}

} // namespace plivok
