/*
 * Checks the words that tell when a capsule opens, in Polish and in English, and the share of the
 * ring that is filled. Each test of the words binds a language, takes a fixed local time as now,
 * and compares the text for another local time, so what counts is calendar days and not seconds
 * passed. Some texts are asked for a slot, which mostly comes from a `CapsuleDial` built for the
 * same now. The ring test at the end needs neither language nor calendar.
 */
#include "capsules/CapsuleWords.h"
#include "capsules/CapsuleDial.h"
#include "capsules/CapsuleRing.h"

#include "base/Language.h"
#include "tests/capsules/WallClock.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

using When = CapsuleSlot::When;
using Depth = CapsuleSlot::Depth;

class CapsuleWordsTest : public test::InWarsaw {
protected:
    // Takes now first and the date second, the reverse of the call inside.
    static QString whenText(const char* now, const char* date)
    {
        return CapsuleWords::when(When::at(local(date)), local(now), Calendar::current());
    }
    static QString landingText(const char* now, const char* date)
    {
        return CapsuleWords::landing(When::at(local(date)), local(now), Calendar::current());
    }
};

// A Tuesday; the clocks go forward on the night from Saturday 29 March to Sunday.
constexpr const char* tuesday = "2025-03-25 10:07";

} // namespace

TEST_F(CapsuleWordsTest, NamesTheDayAndTimeInPolish)
{
    const Language::Binding polish(Language::pl);
    // Beyond tomorrow the short weekday stands alone. The last row is yesterday, which has no word
    // of its own and also gets its weekday. Midnight belongs to the day it begins, and hours carry
    // no leading zero.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-03-25 09:05", "dziś 9:05"},  {"2025-03-26 21:30", "jutro 21:30"}, {"2025-03-27 00:00", "czw 0:00"},
        {"2025-03-30 09:00", "niedz 9:00"}, {"2025-03-24 12:00", "pon 12:00"},
    };
    for (const auto& [date, text] : cases)
        EXPECT_EQ(whenText(tuesday, date), QString::fromUtf8(text)) << date;
    EXPECT_EQ(CapsuleWords::when(When::now(), local(tuesday), Calendar::current()), "Teraz");
    EXPECT_EQ(CapsuleWords::when(When::sit(), local(tuesday), Calendar::current()), u"kiedy usiądziesz");
    // Only some ten hours lie between the two times, but a midnight does too, so the offset is a
    // full day back.
    EXPECT_EQ(CapsuleWords::dayOffset(local("2025-03-24 23:59"), local(tuesday), Calendar::current()), -1);
}

TEST_F(CapsuleWordsTest, HoldsAcrossTheChangeToSummerTime)
{
    const Language::Binding polish(Language::pl);
    // Saturday evening in winter time, Sunday and Monday in summer time.
    const char* saturday = "2025-03-29 21:00";
    EXPECT_EQ(whenText(saturday, "2025-03-30 09:00"), u"jutro 9:00");
    // The clocks jump from 2:00 to 3:00 that night, so this is the first moment of summer time.
    EXPECT_EQ(whenText(saturday, "2025-03-30 03:00"), u"jutro 3:00");
    EXPECT_EQ(landingText(saturday, "2025-03-31 09:00"), u"Wyląduje: poniedziałek, 9:00");
    // In autumn the day is 25 hours long. Adding 24 hours to 23:30 would give 22:30 the next
    // evening.
    EXPECT_EQ(whenText("2025-10-25 23:30", "2025-10-26 23:30"), u"jutro 23:30");

    const CapsuleDial dial(local(saturday), Calendar::current(), false);
    // The dial needs a slot at exactly 9:00 by the wall clock, although only eight hours have
    // passed since midnight on that Sunday.
    const auto morning = dial.index(When::at(local("2025-03-30 09:00")));
    ASSERT_TRUE(morning);
    EXPECT_EQ(CapsuleWords::title(dial.slot(*morning), local(saturday), Calendar::current()), u"Jutro rano 9:00");
}

TEST_F(CapsuleWordsTest, TitlesTheDialsSlots)
{
    const Language::Binding polish(Language::pl);
    const UnixTime now = local(tuesday);
    // With `true` as the last argument index 1 is the sit slot, and the times begin at index 2.
    // The first of them is 10:15, the next quarter hour after 10:07.
    const CapsuleDial dial(now, Calendar::current(), true);
    const auto titleAt = [&](std::size_t index) {
        return CapsuleWords::title(dial.slot(qsizetype(index)), now, Calendar::current());
    };
    const auto linesAt = [&](std::size_t index) {
        return CapsuleWords::lines(dial.slot(qsizetype(index)), now, Calendar::current());
    };
    // Reads the optional without a check, so a date added to the table below must lie exactly on a
    // slot of this dial.
    const auto indexOf = [&](const char* date) { return std::size_t(*dial.index(When::at(local(date)))); };
    using Lines = CapsuleWords::Lines;

    EXPECT_EQ(titleAt(0), "Teraz");
    EXPECT_EQ(linesAt(0), (Lines{std::nullopt, "Teraz"}));
    EXPECT_EQ(titleAt(1), u"Kiedy usiądziesz do komputera");
    EXPECT_EQ(linesAt(1), (Lines{QStringLiteral("Kiedy usiądziesz"), "do komputera"}));
    EXPECT_EQ(titleAt(2), u"dziś 10:15");
    EXPECT_EQ(linesAt(2), (Lines{QStringLiteral("Dziś"), "10:15"}));

    // Some slots have a name of their own, such as 20:00 today or 9:00 tomorrow and on Monday.
    // Their neighbours fall back to the day: 10:00 tomorrow is plain "jutro". For those the title
    // has the short weekday and the upper line the full one, "niedz" against "Niedziela".
    const struct {
        const char* date;
        const char16_t* title;
        const char16_t* upper;
    } cases[] = {
        {"2025-03-25 20:00", u"Wieczorem 20:00", u"Wieczorem"},
        {"2025-03-26 09:00", u"Jutro rano 9:00", u"Jutro rano"},
        {"2025-03-26 10:00", u"jutro 10:00", u"Jutro"},
        {"2025-03-31 09:00", u"W poniedziałek 9:00", u"W poniedziałek"},
        {"2025-03-30 07:00", u"niedz 7:00", u"Niedziela"},
        {"2025-03-27 07:00", u"czw 7:00", u"Czwartek"},
    };
    for (const auto& [date, title, upper] : cases) {
        const std::size_t index = indexOf(date);
        EXPECT_EQ(titleAt(index), QString::fromUtf16(title)) << date;
        EXPECT_EQ(linesAt(index).upper, QString::fromUtf16(upper)) << date;
        EXPECT_EQ(linesAt(index).lower, CapsuleWords::time(local(date), Calendar::current())) << date;
    }
}

TEST_F(CapsuleWordsTest, SaysWhenACapsuleLandsAndWhatItWaitsFor)
{
    const Language::Binding polish(Language::pl);
    const UnixTime now = local(tuesday);
    const Calendar calendar = Calendar::current();
    EXPECT_EQ(CapsuleWords::landing(When::now(), now, calendar), u"Wyląduje teraz");
    EXPECT_EQ(CapsuleWords::landing(When::sit(), now, calendar), u"Wyląduje, kiedy usiądziesz do komputera");
    EXPECT_EQ(landingText(tuesday, "2025-03-25 18:00"), u"Wyląduje dziś o 18:00");
    EXPECT_EQ(landingText(tuesday, "2025-03-26 08:00"), u"Wyląduje jutro o 8:00");
    // After tomorrow the Polish sentence changes its form, to a colon and the plain weekday.
    EXPECT_EQ(landingText(tuesday, "2025-03-30 10:00"), u"Wyląduje: niedziela, 10:00");

    // Nothing is waited for, so there is no text.
    EXPECT_EQ(CapsuleWords::waiting(When::now(), now, calendar), "");
    EXPECT_EQ(CapsuleWords::waiting(When::sit(), now, calendar), u"Czeka, aż usiądziesz do komputera");
    EXPECT_EQ(CapsuleWords::waiting(When::at(local("2025-03-26 09:00")), now, calendar), u"Czeka do: jutro 9:00");
    EXPECT_EQ(CapsuleWords::waiting(When::at(local("2025-03-28 09:00")), now, calendar), u"Czeka do: pt 9:00");
}

TEST_F(CapsuleWordsTest, SpeaksEnglishInItsOwnHourStyle)
{
    const Language::Binding english(Language::en);
    const UnixTime now = local(tuesday);
    const Calendar calendar = Calendar::current();
    // The locale puts a narrow no-break space before the day period.
    EXPECT_EQ(CapsuleWords::time(local("2025-03-25 21:30"), calendar), u"9:30\u202FPM");
    EXPECT_EQ(whenText(tuesday, "2025-03-26 09:05"), u"tomorrow 9:05\u202FAM");
    EXPECT_EQ(whenText(tuesday, "2025-03-28 09:05"), u"Fri 9:05\u202FAM");
    EXPECT_EQ(landingText(tuesday, "2025-03-30 10:00"), u"Lands on Sunday at 10:00\u202FAM");
    // This slot is built by hand, so the test does not depend on what a dial offers.
    EXPECT_EQ(CapsuleWords::lines({When::at(local("2025-03-29 07:00")), std::nullopt, Depth::major}, now, calendar),
              (CapsuleWords::Lines{QStringLiteral("Saturday"), QStringLiteral("7:00\u202FAM")}));
}

TEST(CapsuleRing, FillsWithTheTimeThatPassed)
{
    const UnixTime start{1000};
    const UnixTime end{2000};
    // At 1500, 500 of 1000 s have passed, which gives 0.5. Times outside the span are clamped: 500
    // would give -0.5 and 2500 would give 1.5.
    const std::pair<double, double> cases[] = {{500, 0}, {1000, 0}, {1500, 0.5}, {2000, 1}, {2500, 1}};
    for (const auto& [now, share] : cases)
        EXPECT_DOUBLE_EQ(CapsuleRing::fraction(start, end, UnixTime{now}), share) << now;
    // An empty span would divide by zero. It counts as full, even for a time before its start.
    EXPECT_EQ(CapsuleRing::fraction(start, start, UnixTime{0}), 1);
    // A reversed span is full too, although the plain division would give 0.5 here.
    EXPECT_EQ(CapsuleRing::fraction(end, start, UnixTime{1500}), 1);
}
