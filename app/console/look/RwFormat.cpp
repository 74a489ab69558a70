/*
 * Words numbers, sizes, durations, instants and short codes for the console, in English or else in
 * Polish. Numbers meant for reading go through rwNumber(), dates through formatDate() and its
 * formats cached per thread. The language is looked up at each call, so a switch shows in the next
 * text made. Instants are seconds since the epoch, and values that cannot be worded end in a dash
 * or a plainer form instead of an error.
 */
#include "app/console/look/RwFormat.h"

#include "base/Language.h"
#include "base/Strings.h"

#include <QDateTime>

#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace plivok {

namespace {

// Both sides hold UTF-16. The length is passed because ICU's buffer need not end in a zero.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

bool english()
{
    return Language::current() == Language::en;
}

icu::Locale formattingLocale()
{
    return english() ? Language::locale() : icu::Locale("pl", "PL");
}

// The rounded value as a count; a value beyond the range of a count saturates, and one that is not a
// number gives nothing.
std::optional<qint64> roundedCount(double value)
{
    // Converting a double outside the range of qint64 is undefined, hence the checks before the
    // cast. 2^63 is one more than the largest count, so the upper test includes it; -2^63 still
    // fits, so the lower one does not.
    if (std::isnan(value))
        return std::nullopt;
    const double whole = std::round(value);
    if (whole >= 0x1p63)
        return std::numeric_limits<qint64>::max();
    if (whole < -0x1p63)
        return std::numeric_limits<qint64>::min();
    return qint64(whole);
}

// Without grouping, unlike rwNumber(): 1234.6 gives "1235".
QString plainInteger(double value)
{
    const auto count = roundedCount(value);
    return count ? QString::number(*count) : QStringLiteral("-");
}

// Making a date format reads the locale's calendar data and takes a good part of a millisecond, and a
// pattern generator several: a chart's time marks asked for both anew at every refresh. Each thread keeps
// the ones it made, for the pattern, the language and the time zone they were made in (a format takes the
// zone that is the default when it is made). A format is not for two threads at once, hence one set a
// thread.
icu::SimpleDateFormat* dateFormat(const icu::UnicodeString& pattern)
{
    using Key = std::tuple<std::u16string, std::string, std::u16string>;
    thread_local std::map<Key, std::unique_ptr<icu::SimpleDateFormat>> made;
    const icu::Locale locale = formattingLocale();
    icu::UnicodeString zone;
    // createDefault() hands over ownership; the temporary pointer frees the zone once its ID has
    // been copied out.
    std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault())->getID(zone);
    Key key{std::u16string(pattern.getBuffer(), std::size_t(pattern.length())), locale.getName(),
            std::u16string(zone.getBuffer(), std::size_t(zone.length()))};
    auto found = made.find(key);
    if (found == made.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        // A failure is not kept, so the next call tries again; formatDate() then prints the bare
        // seconds.
        if (U_FAILURE(status))
            return nullptr;
        found = made.emplace(std::move(key), std::move(format)).first;
    }
    return found->second.get();
}

QString formatDate(double instant, const icu::UnicodeString& pattern)
{
    auto* format = dateFormat(pattern);
    if (!format)
        return QString::number(instant, 'f', 0);
    icu::UnicodeString text;
    // ICU counts in milliseconds, the console in seconds.
    format->format(instant * 1000.0, text);
    return fromIcu(text);
}

// A skeleton names only the fields wanted; ICU picks their order and punctuation for the locale,
// with "j" standing for its usual hour cycle. On failure the skeleton itself serves as the pattern
// and is not cached.
icu::UnicodeString skeletonPattern(const char16_t* skeleton)
{
    using Key = std::pair<std::u16string, std::string>;
    thread_local std::map<Key, icu::UnicodeString> found;
    const icu::Locale locale = formattingLocale();
    Key key{std::u16string(skeleton), locale.getName()};
    if (const auto known = found.find(key); known != found.end())
        return known->second;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator{
        icu::DateTimePatternGenerator::createInstance(locale, status)};
    if (U_FAILURE(status))
        return icu::UnicodeString(skeleton);
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return icu::UnicodeString(skeleton);
    found.emplace(std::move(key), pattern);
    return pattern;
}

// How many days lie between the instant's day and today's in the user's time zone: 0 today, 1 yesterday.
qint64 daysBefore(double instant, double now)
{
    // The bound keeps the product with 1000 within qint64. The largest count matches neither today
    // nor yesterday, so callers go on to a plain date.
    if (!std::isfinite(instant) || !std::isfinite(now) || std::abs(instant) > 1e14 || std::abs(now) > 1e14)
        return std::numeric_limits<qint64>::max();
    // Calendar days count, not spans of 24 hours: 23:50 seen at 0:10 is already yesterday. An
    // instant on a later day gives a negative number. Rounding down keeps instants before the
    // epoch on their own day.
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(instant * 1000))).date();
    const QDate today = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(now * 1000))).date();
    return day.daysTo(today);
}

} // namespace

QString rwNumber(double value, int fractionDigits)
{
    using namespace icu::number;
    UErrorCode status = U_ZERO_ERROR;
    // Polish by default leaves four-digit numbers ungrouped; this grouping applies to them too.
    // Ties go to the even digit, so 2.5 without decimals gives 2, and callers that want 3 round
    // first.
    auto formatter = NumberFormatter::withLocale(formattingLocale())
                         .grouping(UNUM_GROUPING_ON_ALIGNED)
                         .precision(Precision::fixedFraction(std::clamp(fractionDigits, 0, 20)))
                         .roundingMode(UNUM_ROUND_HALFEVEN);
    if (!english()) {
        icu::DecimalFormatSymbols symbols{icu::Locale("pl", "PL"), status};
        // A no-break space keeps a grouped number from being split across two lines.
        symbols.setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, icu::UnicodeString(u'\u00A0'));
        formatter = formatter.symbols(symbols);
    }
    const auto formatted = formatter.formatDouble(value, status);
    const auto text = formatted.toString(status);
    if (U_FAILURE(status) || text.isEmpty())
        return QString::number(value);
    return fromIcu(text);
}

QString rwAutoNumber(double value)
{
    // In English 0.256 reads "0.26", 3.14 "3.1", 3 "3" and 12.5 "13"; std::round takes the last
    // one up, where rwNumber() alone would give 12.
    const double size = std::abs(value);
    if (value == 0)
        return rwNumber(0, 0);
    if (size < 1)
        return rwNumber(value, 2);
    if (size < 10 && value != std::trunc(value))
        return rwNumber(value, 1);
    return rwNumber(std::round(value), 0);
}

QString rwParcelCount(double count)
{
    // Rounded once here, so that the figure and its wording rest on the same count.
    const auto n = roundedCount(count);
    if (!n)
        return QStringLiteral("-");
    return rwCounted(*n, tx("%lld paczek", *n));
}

QString rwCounted(qint64 count, const QString& words)
{
    return rwNumber(double(count), 0) + u' ' + words;
}

QString rwItemCount(qint64 count)
{
    return tx("%lld rzeczy", count);
}

QString rwBytes(double bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    double value = bytes;
    std::size_t unit = 0;
    // Steps are of 1000, not 1024: 1,500,000 passes two and gives 1.5 MB. Beyond the last unit the
    // number simply grows.
    while (value >= 1000 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    // A decimal appears only below 10 and when there is something to show: 1500 gives 1.5 KB, 2000
    // gives 2 KB, and plain bytes stay whole.
    const bool fraction = value < 10 && unit > 0 && value != std::trunc(value);
    const QString number = fraction ? rwNumber(value, 1) : rwNumber(std::round(value), 0);
    return number + u' ' + QLatin1String(units[unit]);
}

QString rwMilliseconds(std::optional<double> milliseconds)
{
    if (!milliseconds)
        return QStringLiteral("-");
    const double value = *milliseconds;
    // 1500 gives 1.5 s with one decimal; from 10,000 on the seconds are whole.
    if (value >= 1000)
        return rwNumber(value / 1000, value < 10'000 ? 1 : 0) + QStringLiteral(" s");
    return rwNumber(std::round(value), 0) + QStringLiteral(" ms");
}

QString rwDuration(double seconds)
{
    if (std::isnan(seconds))
        return QStringLiteral("-");
    // Each unit is chosen from the unrounded seconds and then rounded: 59 stays in seconds, 90
    // gives 2 min. Hours last up to two full days, so 100,000 gives 28 h.
    if (seconds < 60)
        return plainInteger(seconds) + QStringLiteral(" s");
    if (seconds < 3600)
        return plainInteger(seconds / 60) + QStringLiteral(" min");
    if (seconds < 172'800)
        return plainInteger(seconds / 3600) + QStringLiteral(" h");
    // NaN has already returned above, so the count holds a value here.
    return tx("%lld dni", *roundedCount(seconds / 86'400));
}

QString rwTime(double instant)
{
    return formatDate(instant, english() ? skeletonPattern(u"jmm") : icu::UnicodeString(u"H:mm"));
}

QString rwDate(double instant, bool withYear, double now)
{
    // Today and yesterday win over `withYear`; an instant on a later day falls through to the
    // written date.
    const qint64 days = daysBefore(instant, now);
    if (days == 0)
        return rwTime(instant);
    if (days == 1)
        return tx("wczoraj");
    if (!withYear)
        return rwDayMonth(instant);
    return formatDate(instant, english() ? skeletonPattern(u"dMMMMyyyy") : icu::UnicodeString(u"d MMMM yyyy"))
        .remove(u'.');
}

QString rwDayMonth(double instant)
{
    return formatDate(instant, english() ? skeletonPattern(u"dMMM") : icu::UnicodeString(u"d MMM")).remove(u'.');
}

QString rwDateTime(double instant, double now)
{
    // Today must be caught first: rwDate() would answer with the time, and the text would then
    // hold it twice.
    if (daysBefore(instant, now) == 0)
        return rwTime(instant);
    return tx("%@ o %@", rwDate(instant, false, now), rwTime(instant));
}

QString rwAgo(std::optional<double> instant, double now)
{
    if (!instant)
        return tx("nigdy");
    const double since = now - *instant;
    // A negative difference lands here too, so an instant slightly ahead of `now` also reads as
    // now.
    if (since < 90)
        return tx("teraz");
    // 90 seconds reads as 2 min ago, and a full day or more as a date.
    if (since < 86'400)
        return tx("%@ temu", rwDuration(since));
    return rwDate(*instant, false, now);
}

QString rwRoleName(const QString& role)
{
    if (role == u"wlasciciel")
        return tx("Właściciel");
    if (role == u"administrator")
        return tx("Administrator");
    if (role == u"moderator")
        return tx("Moderator");
    if (role == u"obserwator")
        return tx("Obserwator");
    // An unknown role is shown as it came; rwRouteName() does the same with routes.
    return role;
}

QString rwRouteName(const QString& route)
{
    if (route == u"own")
        return tx("moje");
    if (route == u"contact")
        return tx("kontakt");
    if (route == u"find")
        return tx("@nazwa");
    if (route == u"invite")
        return tx("zaproszenie");
    if (route == u"link")
        return tx("link");
    if (route == u"www")
        return tx("Duriv");
    if (route == u"kod")
        return tx("kod");
    return route;
}

QString rwPeriodName(const QString& period)
{
    if (period == u"1h")
        return tx("ostatnia godzina");
    if (period == u"24h")
        return tx("ostatnia doba");
    if (period == u"7d")
        return tx("ostatnie 7 dni");
    if (period == u"12m")
        return tx("ostatnie 12 miesięcy");
    // Takes "30d" and also any code not listed above.
    return tx("ostatnie 30 dni");
}

QStringList rwShadowSeriesNames(const QString& period)
{
    if (period == u"1h" || period == u"24h")
        return {tx("wczoraj"), tx("tydzień temu")};
    if (period == u"7d")
        return {tx("tydzień wcześniej")};
    if (period == u"30d")
        return {tx("miesiąc wcześniej")};
    // Unlike rwPeriodName(), an unknown period is not taken for 30 days: it gets no names, as does
    // "12m".
    return {};
}

double rwNow()
{
    // Seconds with a fraction, the unit that the `instant` and `now` parameters above expect.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace plivok
