/*
 * Words a landing time for the interface. Most texts start in landingOf(), which sorts the time
 * into one of five cases and formats its clock; the caller then picks the phrase for that case.
 * title() and waiting() look at the slot's own fields first and hand the remaining cases to
 * when(). Weekday names and the hour style come from ICU in the interface locale, while the
 * calendar passed in settles the day and the time zone. Where ICU reports a failure the piece is
 * an empty string, so a phrase can come out without its time.
 */
#include "capsules/CapsuleWords.h"

#include "base/Language.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <cstdint>
#include <memory>

namespace plivok {

namespace {

// Both string types hold UTF-16, so the buffer is read as it stands. The length goes along because
// ICU does not promise a terminating zero there.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

enum class Width : std::uint8_t { full, brief };

QString weekdayName(UnixTime date, const Calendar& calendar, Width width)
{
    const auto parts = calendar.parts(date);
    if (!parts)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(Language::locale(), status);
    if (U_FAILURE(status))
        return {};
    int32_t count = 0;
    const icu::UnicodeString* names =
        symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT,
                            width == Width::full ? icu::DateFormatSymbols::WIDE : icu::DateFormatSymbols::ABBREVIATED);
    // The library's list leaves index 0 empty, so a weekday number is its own index.
    if (!names || parts->weekday < 1 || parts->weekday >= count)
        return {};
    // The library hands out an array of its own strings, never of a derived type.
    return fromIcu(names[parts->weekday]); // NOLINT(bugprone-pointer-arithmetic-on-polymorphic-object)
}

// Works on the first grapheme, not the first code unit, so a letter made of several units is
// raised as a whole. The tail is cut by the old size, since the upper-case form may be longer.
// "poniedziałek" gives "Poniedziałek".
QString capitalised(const QString& text)
{
    const QStringList characters = Text::graphemes(text);
    if (characters.isEmpty())
        return text;
    return characters.front().toUpper() + text.mid(characters.front().size());
}

// The time of a slot's date; empty for the slots that have none.
QString timeOf(const CapsuleSlot::When& when, const Calendar& calendar)
{
    const auto date = when.date();
    return date ? CapsuleWords::time(*date, calendar) : QString();
}

// How a landing time is put into words: at once, at the next sitting, or on a day seen from `now`.
struct Landing {
    enum class Day : std::uint8_t { now, sit, today, tomorrow, later };
    Day day = Day::now;
    /// Set for the three dated cases.
    UnixTime date{};
    QString clock;
};

// Sit is tested before the date, so only a slot that is neither sit nor dated falls through to the
// default Landing, whose day is now.
Landing landingOf(const CapsuleSlot::When& when, UnixTime now, const Calendar& calendar)
{
    if (when.which() == CapsuleSlot::When::Case::sit)
        return {.day = Landing::Day::sit};
    const auto date = when.date();
    if (!date)
        return {};
    // Counts calendar days, not spans of 24 hours: at 23:00 a landing at 1:00 is two hours off,
    // yet its offset is 1 and it reads as tomorrow. Offsets other than 0 and 1, negative ones
    // included, become later.
    const std::int64_t days = CapsuleWords::dayOffset(*date, now, calendar);
    const auto day = days == 0 ? Landing::Day::today : days == 1 ? Landing::Day::tomorrow : Landing::Day::later;
    return {.day = day, .date = *date, .clock = CapsuleWords::time(*date, calendar)};
}

} // namespace

QString CapsuleWords::time(UnixTime date, const Calendar& calendar)
{
    const icu::Locale locale = Language::locale();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator{
        icu::DateTimePatternGenerator::createInstance(locale, status)};
    if (U_FAILURE(status))
        return {};
    // The j in the skeleton asks for the locale's preferred hour cycle, so one request serves
    // 12-hour and 24-hour locales.
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"jmm"), status);
    if (U_FAILURE(status))
        return {};
    // Turns "HH:mm" into "H:mm", so five past nine reads 9:05 and not 09:05. A pattern without HH
    // stays as it is.
    pattern.findAndReplace(icu::UnicodeString(u"HH"), icu::UnicodeString(u"H"));
    icu::SimpleDateFormat format{pattern, locale, status};
    if (U_FAILURE(status))
        return {};
    // Without this the text would follow ICU's default zone and could disagree with the day the
    // calendar found.
    format.setTimeZone(calendar.zone());
    icu::UnicodeString text;
    // ICU counts milliseconds where UnixTime counts seconds.
    format.format(UDate(date.seconds * 1000.0), text);
    return fromIcu(text);
}

std::int64_t CapsuleWords::dayOffset(UnixTime date, UnixTime now, const Calendar& calendar)
{
    return calendar.dayOffset(date, now);
}

QString CapsuleWords::shortWeekday(UnixTime date, const Calendar& calendar)
{
    QString name = weekdayName(date, calendar, Width::brief);
    // Some locales close the abbreviation with a full stop: "pon." becomes "pon".
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

QString CapsuleWords::when(const CapsuleSlot::When& when, UnixTime now, const Calendar& calendar)
{
    const Landing at = landingOf(when, now, calendar);
    switch (at.day) {
    case Landing::Day::now:
        return tx("Teraz");
    case Landing::Day::sit:
        return tx("kiedy usiądziesz");
    case Landing::Day::today:
        return tx("dziś %@", at.clock);
    case Landing::Day::tomorrow:
        return tx("jutro %@", at.clock);
    case Landing::Day::later:
        break;
    }
    return shortWeekday(at.date, calendar) + u' ' + at.clock;
}

QString CapsuleWords::title(const CapsuleSlot& slot, UnixTime now, const Calendar& calendar)
{
    if (!slot.moment)
        return when(slot.when, now, calendar);
    // The moment's words replace the day, so `now` plays no part from here on: an evening slot at
    // 21:00 reads "Wieczorem 21:00" whichever day it falls on.
    switch (*slot.moment) {
    case CapsuleMoment::evening:
        return tx("Wieczorem %@", timeOf(slot.when, calendar));
    case CapsuleMoment::morning:
        return tx("Jutro rano %@", timeOf(slot.when, calendar));
    case CapsuleMoment::monday:
        return tx("W poniedziałek %@", timeOf(slot.when, calendar));
    case CapsuleMoment::sit:
        break;
    }
    return tx("Kiedy usiądziesz do Maca");
}

CapsuleWords::Lines CapsuleWords::lines(const CapsuleSlot& slot, UnixTime now, const Calendar& calendar)
{
    const Landing at = landingOf(slot.when, now, calendar);
    // A named moment speaks for a dated slot in place of its day.
    if (at.day != Landing::Day::now && at.day != Landing::Day::sit && slot.moment) {
        switch (*slot.moment) {
        case CapsuleMoment::evening:
            return {tx("Wieczorem"), at.clock};
        case CapsuleMoment::morning:
            return {tx("Jutro rano"), at.clock};
        case CapsuleMoment::monday:
            return {tx("W poniedziałek"), at.clock};
        // This moment has no dated wording, so the slot is worded by its day below.
        case CapsuleMoment::sit:
            break;
        }
    }
    switch (at.day) {
    case Landing::Day::now:
        return {std::nullopt, tx("Teraz")};
    case Landing::Day::sit:
        return {tx("Kiedy usiądziesz"), tx("do Maca")};
    case Landing::Day::today:
        return {tx("Dziś"), at.clock};
    case Landing::Day::tomorrow:
        return {tx("Jutro"), at.clock};
    case Landing::Day::later:
        break;
    }
    // The weekday opens a line of its own here, hence the capital; landing() uses the same name
    // inside a sentence and leaves its case alone.
    return {capitalised(weekdayName(at.date, calendar, Width::full)), at.clock};
}

QString CapsuleWords::landing(const CapsuleSlot::When& when, UnixTime now, const Calendar& calendar)
{
    const Landing at = landingOf(when, now, calendar);
    switch (at.day) {
    case Landing::Day::now:
        return tx("Wyląduje teraz");
    case Landing::Day::sit:
        return tx("Wyląduje, kiedy usiądziesz do Maca");
    case Landing::Day::today:
        return tx("Wyląduje dziś o %@", at.clock);
    case Landing::Day::tomorrow:
        return tx("Wyląduje jutro o %@", at.clock);
    case Landing::Day::later:
        break;
    }
    return tx("Wyląduje: %@, %@", weekdayName(at.date, calendar, Width::full), at.clock);
}

QString CapsuleWords::waiting(const CapsuleSlot::When& when, UnixTime now, const Calendar& calendar)
{
    switch (when.which()) {
    case CapsuleSlot::When::Case::now:
        return {};
    case CapsuleSlot::When::Case::sit:
        return tx("Czeka, aż usiądziesz do Maca");
    case CapsuleSlot::When::Case::at:
        break;
    }
    // Qualified because the parameter `when` hides the function of that name.
    return tx("Czeka do: %@", CapsuleWords::when(when, now, calendar));
}

} // namespace plivok
