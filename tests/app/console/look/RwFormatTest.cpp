/*
 * Compares the texts that the console's formatting functions produce with texts written by hand,
 * in Polish and in English. The tests list rows that pair the two expected texts with a function
 * making the actual one, and expectBoth calls that function once under each language. Numbers,
 * sizes and spans come first, then counted nouns, clock times and dates, and last the names of
 * roles, routes and periods. The rows cluster around the values where a unit, a digit count or a
 * wording changes.
 */
#include "app/console/look/RwFormat.h"

#include "base/Language.h"
#include "base/Strings.h"

#include <gtest/gtest.h>

#include <limits>

namespace plivok {
namespace {

// Expected texts were written by hand from the worked examples; "\u00A0" is the no-break space that
// groups digits, "\u202F" the narrow one that English puts before AM and PM.
struct Row {
    // Names the case in a failure message; it plays no part in the comparison.
    const char* what;
    QString pl;
    QString en;
};

// Rows carry functions rather than finished texts because the language must be bound before the
// text is made. That holds for the tx calls in the counting rows too: they sit inside the lambdas
// and so run under the binding.
void expectBoth(const std::vector<std::pair<Row, std::function<QString()>>>& rows)
{
    for (const auto& [row, make] : rows) {
        {
            // The binding lasts for its own block, so the Polish one has ended before the English
            // one begins.
            Language::Binding bound{Language::pl};
            EXPECT_EQ(make(), row.pl) << row.what;
        }
        {
            Language::Binding bound{Language::en};
            EXPECT_EQ(make(), row.en) << row.what;
        }
    }
}

TEST(RwFormat, WriteNumbersSizesAndSpansInBothLanguages)
{
    // The unit and the digit count are picked from the value before rounding, and the result is
    // not moved up afterwards. So 999.6 stays in bytes and reads 1,000 B, 9960 is 9.96 KB and
    // keeps its decimal as 10.0 KB, and 3599 s reads 60 min while 3600 s reads 1 h. Sizes step by
    // 1000, with PB the largest unit shown, so 2.5e18 reads 2,500 PB. Halves differ: rwNumber
    // turns 0.25 into 0.2, rwAutoNumber turns -12.5 into -13.
    expectBoth({
        {{"1234.5, one digit", u"1\u00A0234,5"_qs, "1,234.5"}, [] { return rwNumber(1234.5, 1); }},
        {{"999", "999", "999"}, [] { return rwNumber(999, 0); }},
        {{"1000 is grouped", u"1\u00A0000"_qs, "1,000"}, [] { return rwNumber(1000, 0); }},
        {{"halves to even", "0,2", "0.2"}, [] { return rwNumber(0.25, 1); }},
        {{"auto 0", "0", "0"}, [] { return rwAutoNumber(0); }},
        {{"auto 0.25", "0,25", "0.25"}, [] { return rwAutoNumber(0.25); }},
        {{"auto 0.5", "0,50", "0.50"}, [] { return rwAutoNumber(0.5); }},
        {{"auto 2.5", "2,5", "2.5"}, [] { return rwAutoNumber(2.5); }},
        {{"auto 3", "3", "3"}, [] { return rwAutoNumber(3); }},
        {{"auto 3.4", "3,4", "3.4"}, [] { return rwAutoNumber(3.4); }},
        {{"auto 12.6", "13", "13"}, [] { return rwAutoNumber(12.6); }},
        {{"auto -2.5 away from zero", "-2,5", "-2.5"}, [] { return rwAutoNumber(-2.5); }},
        {{"auto -12.5 away from zero", "-13", "-13"}, [] { return rwAutoNumber(-12.5); }},
        {{"999.6 B", u"1\u00A0000 B"_qs, "1,000 B"}, [] { return rwBytes(999.6); }},
        {{"1000 B", "1 KB", "1 KB"}, [] { return rwBytes(1000); }},
        {{"1500 B", "1,5 KB", "1.5 KB"}, [] { return rwBytes(1500); }},
        {{"9960 B", "10,0 KB", "10.0 KB"}, [] { return rwBytes(9960); }},
        {{"15400 B", "15 KB", "15 KB"}, [] { return rwBytes(15'400); }},
        {{"2.5e18 B", u"2\u00A0500 PB"_qs, "2,500 PB"}, [] { return rwBytes(2.5e18); }},
        {{"no time", "-", "-"}, [] { return rwMilliseconds(std::nullopt); }},
        {{"999.6 ms", u"1\u00A0000 ms"_qs, "1,000 ms"}, [] { return rwMilliseconds(999.6); }},
        {{"1000 ms", "1,0 s", "1.0 s"}, [] { return rwMilliseconds(1000); }},
        {{"9999 ms", "10,0 s", "10.0 s"}, [] { return rwMilliseconds(9999); }},
        {{"12345 ms", "12 s", "12 s"}, [] { return rwMilliseconds(12'345); }},
        {{"59.6 s", "60 s", "60 s"}, [] { return rwDuration(59.6); }},
        {{"90 s", "2 min", "2 min"}, [] { return rwDuration(90); }},
        {{"3599 s", "60 min", "60 min"}, [] { return rwDuration(3599); }},
        {{"3600 s", "1 h", "1 h"}, [] { return rwDuration(3600); }},
        {{"172799 s", "48 h", "48 h"}, [] { return rwDuration(172'799); }},
        {{"172800 s", "2 dni", "2 days"}, [] { return rwDuration(172'800); }},
        {{"two days and a half round up", "3 dni", "3 days"}, [] { return rwDuration(216'000); }},
        {{"five days", "5 dni", "5 days"}, [] { return rwDuration(5 * 86'400); }},
        {{"no span", "-", "-"}, [] { return rwDuration(std::numeric_limits<double>::quiet_NaN()); }},
    });
}

TEST(RwFormat, CountWithoutPrintingTheNumberTwice)
{
    // Polish picks its noun form from the last digits: 22 and 1234 take paczki as 2 does, while 5
    // takes paczek. The form follows the rounded number, so 2.4 reads as 2. rwCounted gets the
    // number twice, as its first argument and inside the text, and the result must show it once.
    expectBoth({
        {{"1 parcel", "1 paczka", "1 parcel"}, [] { return rwParcelCount(1); }},
        {{"2.4 parcels", "2 paczki", "2 parcels"}, [] { return rwParcelCount(2.4); }},
        {{"5 parcels", "5 paczek", "5 parcels"}, [] { return rwParcelCount(5); }},
        {{"22 parcels", "22 paczki", "22 parcels"}, [] { return rwParcelCount(22); }},
        {{"1234 parcels", u"1\u00A0234 paczki"_qs, "1,234 parcels"}, [] { return rwParcelCount(1234); }},
        {{"NaN parcels", "-", "-"}, [] { return rwParcelCount(std::numeric_limits<double>::quiet_NaN()); }},
        {{"1 item", "1 rzecz", "1 item"}, [] { return rwItemCount(1); }},
        {{"3 items", "3 rzeczy", "3 items"}, [] { return rwItemCount(3); }},
        {{"12 items", "12 rzeczy", "12 items"}, [] { return rwItemCount(12); }},
        {{"counted 1 person", "1 osoba", "1 person"}, [] { return rwCounted(1, tx("%lld osób", qint64(1))); }},
        {{"counted 22 reports", "22 zgłoszenia", "22 reports"},
         [] { return rwCounted(22, tx("%lld zgłoszeń", qint64(22))); }},
        {{"counted 5000 keys", u"5\u00A0000 kluczy"_qs, "5,000 keys"},
         [] { return rwCounted(5000, tx("%lld kluczy", qint64(5000))); }},
    });
    // Far beyond any real count the number still reads once, and nothing overflows.
    const QString huge = rwParcelCount(1e300);
    // Digit groups are parted by no-break spaces, so the one plain space is that between number
    // and noun; a number printed twice would bring more. No language is bound here, and the Polish
    // form is expected.
    EXPECT_EQ(huge.count(u' '), 1) << huge.toStdString();
    EXPECT_TRUE(huge.endsWith(u" paczek")) << huge.toStdString();
}

TEST(RwFormat, WriteClockTimesAndDatesInTheUsersZone)
{
    // The tests run in UTC: 1767000000 is Monday 29 December 2025, 09:20:00.
    constexpr double instant = 1'767'000'000;
    // 14:20 on the same date, so the time alone is enough.
    constexpr double laterThatDay = instant + 3600 * 5;
    // 09:20 on 30 December, one calendar day on, which gives the wording for yesterday.
    constexpr double nextDay = instant + 86'400;
    // 5 January 2026, so the date now lies in the previous year; the short form still leaves the
    // year out, as the flag asks.
    constexpr double weekLater = instant + 7 * 86'400;
    // The current moment is passed in, which keeps these rows independent of the day they run on.
    // 1767042300 is 42,300 s, or 11 h 45 min, after 09:20, hence 21:05. In rwAgo the minutes start
    // at 90 s, which is 1.5 min and rounds to 2, while 89 s and a moment in the future both read
    // as now.
    expectBoth({
        {{"clock", "9:20", u"9:20\u202FAM"_qs}, [] { return rwTime(instant); }},
        {{"evening", "21:05", u"9:05\u202FPM"_qs}, [] { return rwTime(1'767'042'300); }},
        {{"today", "9:20", u"9:20\u202FAM"_qs}, [] { return rwDate(instant, true, laterThatDay); }},
        {{"yesterday", "wczoraj", "yesterday"}, [] { return rwDate(instant, true, nextDay); }},
        {{"with year", "29 grudnia 2025", "December 29, 2025"}, [] { return rwDate(instant, true, weekLater); }},
        {{"without year, dots gone", "29 gru", "Dec 29"}, [] { return rwDate(instant, false, weekLater); }},
        {{"date-time today", "9:20", u"9:20\u202FAM"_qs}, [] { return rwDateTime(instant, laterThatDay); }},
        {{"date-time yesterday", "wczoraj o 9:20", u"yesterday at 9:20\u202FAM"_qs},
         [] { return rwDateTime(instant, nextDay); }},
        {{"date-time earlier", "29 gru o 9:20", u"Dec 29 at 9:20\u202FAM"_qs},
         [] { return rwDateTime(instant, weekLater); }},
        {{"never", "nigdy", "never"}, [] { return rwAgo(std::nullopt, instant); }},
        {{"89 s ago", "teraz", "now"}, [] { return rwAgo(instant - 89, instant); }},
        {{"in the future", "teraz", "now"}, [] { return rwAgo(instant + 500, instant); }},
        {{"90 s ago", "2 min temu", "2 min ago"}, [] { return rwAgo(instant - 90, instant); }},
        {{"a day ago", "wczoraj", "yesterday"}, [] { return rwAgo(instant - 86'400, instant); }},
        {{"a week ago", "22 gru", "Dec 22"}, [] { return rwAgo(instant - 7 * 86'400, instant); }},
    });
}

TEST(RwFormat, NameRolesRoutesAndPeriodsExactly)
{
    // Matching is exact, and a miss is handled in two ways. Roles and routes come back as given,
    // so szef and WWW pass through unchanged. An empty or unmatched period reads as the last 30
    // days, so 1H does not count as an hour.
    expectBoth({
        {{"owner", "Właściciel", "Owner"}, [] { return rwRoleName("wlasciciel"); }},
        {{"observer", "Obserwator", "Observer"}, [] { return rwRoleName("obserwator"); }},
        {{"unknown role", "szef", "szef"}, [] { return rwRoleName("szef"); }},
        {{"other case", "Moderator", "Moderator"}, [] { return rwRoleName("Moderator"); }},
        {{"www", "Duriv", "Duriv"}, [] { return rwRouteName("www"); }},
        {{"own", "moje", "own"}, [] { return rwRouteName("own"); }},
        {{"find", "@nazwa", "@name"}, [] { return rwRouteName("find"); }},
        {{"route in capitals", "WWW", "WWW"}, [] { return rwRouteName("WWW"); }},
        {{"24h", "ostatnia doba", "the last day"}, [] { return rwPeriodName("24h"); }},
        {{"12m", "ostatnie 12 miesięcy", "the last 12 months"}, [] { return rwPeriodName("12m"); }},
        {{"30d", "ostatnie 30 dni", "the last 30 days"}, [] { return rwPeriodName("30d"); }},
        {{"empty", "ostatnie 30 dni", "the last 30 days"}, [] { return rwPeriodName(""); }},
        {{"capitals", "ostatnie 30 dni", "the last 30 days"}, [] { return rwPeriodName("1H"); }},
    });
    // Stays bound to the end of the test, since the names below are checked in Polish alone.
    Language::Binding bound{Language::pl};
    // Unlike rwPeriodName, an unmatched period has no fallback here: an empty one and 24H give no
    // names, just as 12m does.
    const std::pair<QString, QStringList> shadows[] = {
        {"1h", {"wczoraj", "tydzień temu"}},
        {"24h", {"wczoraj", "tydzień temu"}},
        {"7d", {"tydzień wcześniej"}},
        {"30d", {"miesiąc wcześniej"}},
        {"12m", {}},
        {"", {}},
        {"24H", {}},
    };
    for (const auto& [period, names] : shadows)
        EXPECT_EQ(rwShadowSeriesNames(period), names) << period.toStdString();
}

} // namespace
} // namespace plivok
