#include "capsules/CapsuleWords.h"

#include "base/Language.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace plivok {

namespace {

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

enum class Width { full, brief };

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
    return fromIcu(names[parts->weekday]);
}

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

} // namespace

QString CapsuleWords::time(UnixTime date, const Calendar& calendar)
{
    const icu::Locale locale = Language::locale();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator{
        icu::DateTimePatternGenerator::createInstance(locale, status)};
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"jmm"), status);
    if (U_FAILURE(status))
        return {};
    pattern.findAndReplace(icu::UnicodeString(u"HH"), icu::UnicodeString(u"H"));
    icu::SimpleDateFormat format{pattern, locale, status};
    if (U_FAILURE(status))
        return {};
    format.setTimeZone(calendar.zone());
    icu::UnicodeString text;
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
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

QString CapsuleWords::when(const CapsuleSlot::When& when, UnixTime now, const Calendar& calendar)
{
    switch (when.which()) {
    case CapsuleSlot::When::Case::now:
        return tx("Teraz");
    case CapsuleSlot::When::Case::sit:
        return tx("kiedy usiądziesz");
    case CapsuleSlot::When::Case::at:
        break;
    }
    const UnixTime date = *when.date();
    const QString clock = time(date, calendar);
    switch (dayOffset(date, now, calendar)) {
    case 0:
        return tx("dziś %@", clock);
    case 1:
        return tx("jutro %@", clock);
    default:
        return shortWeekday(date, calendar) + u' ' + clock;
    }
}

QString CapsuleWords::title(const CapsuleSlot& slot, UnixTime now, const Calendar& calendar)
{
    if (!slot.moment)
        return when(slot.when, now, calendar);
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
    switch (slot.when.which()) {
    case CapsuleSlot::When::Case::now:
        return {std::nullopt, tx("Teraz")};
    case CapsuleSlot::When::Case::sit:
        return {tx("Kiedy usiądziesz"), tx("do Maca")};
    case CapsuleSlot::When::Case::at:
        break;
    }
    const UnixTime date = *slot.when.date();
    const QString clock = time(date, calendar);
    if (slot.moment == CapsuleMoment::evening)
        return {tx("Wieczorem"), clock};
    if (slot.moment == CapsuleMoment::morning)
        return {tx("Jutro rano"), clock};
    if (slot.moment == CapsuleMoment::monday)
        return {tx("W poniedziałek"), clock};
    switch (dayOffset(date, now, calendar)) {
    case 0:
        return {tx("Dziś"), clock};
    case 1:
        return {tx("Jutro"), clock};
    default:
        return {capitalised(weekdayName(date, calendar, Width::full)), clock};
    }
}

QString CapsuleWords::landing(const CapsuleSlot::When& when, UnixTime now, const Calendar& calendar)
{
    switch (when.which()) {
    case CapsuleSlot::When::Case::now:
        return tx("Wyląduje teraz");
    case CapsuleSlot::When::Case::sit:
        return tx("Wyląduje, kiedy usiądziesz do Maca");
    case CapsuleSlot::When::Case::at:
        break;
    }
    const UnixTime date = *when.date();
    const QString clock = time(date, calendar);
    switch (dayOffset(date, now, calendar)) {
    case 0:
        return tx("Wyląduje dziś o %@", clock);
    case 1:
        return tx("Wyląduje jutro o %@", clock);
    default:
        return tx("Wyląduje: %@, %@", weekdayName(date, calendar, Width::full), clock);
    }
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
    return tx("Czeka do: %@", CapsuleWords::when(when, now, calendar));
}

} // namespace plivok
