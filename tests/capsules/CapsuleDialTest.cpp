/*
 * Checks the dial on which a landing time is picked: now, optionally sit, quarter hours for the
 * first hour, then daytime hours for a week. Named moments such as evening mark some of these
 * slots, and the same rules decide which moments are offered at all. Slots and moments are turned
 * into short texts so that whole lists can be compared. Several cases lie on weeks in which the
 * clocks change, because the dial steps by wall time and not by fixed seconds.
 */
#include "capsules/CapsuleDial.h"

#include "tests/capsules/WallClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plivok;

namespace {

using When = CapsuleSlot::When;
using Depth = CapsuleSlot::Depth;

// The expected days and hours are Warsaw wall times, and the fixture's calendar has to match them.
class CapsuleDialTest : public test::InWarsaw {
protected:
    // Joins the time, the depth and, if there is one, the moment, as in "Tue 20:00 moment
    // evening".
    static std::string describe(const CapsuleSlot& slot)
    {
        std::string text;
        switch (slot.when.which()) {
        case When::Case::now:
            text = "now";
            break;
        case When::Case::sit:
            text = "sit";
            break;
        case When::Case::at:
            text = shown(*slot.when.date());
            break;
        }
        text += slot.depth == Depth::minor ? " minor" : slot.depth == Depth::major ? " major" : " moment";
        if (slot.moment)
            text += " " + std::string(rawValue(*slot.moment));
        return text;
    }

    // Stops at the end of the dial, so one that is too short fails the comparison instead of being
    // read out of range.
    static std::vector<std::string> described(const CapsuleDial& dial, std::size_t count)
    {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < count && i < dial.dialSlots().size(); ++i)
            texts.push_back(describe(dial.dialSlots()[i]));
        return texts;
    }

    // Every slot that is not minor, as "index: description".
    static std::vector<std::string> marks(const CapsuleDial& dial)
    {
        // The index is part of the text, so a slot added or lost anywhere before a mark shifts it
        // and fails the test.
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < dial.dialSlots().size(); ++i)
            if (dial.dialSlots()[i].depth != Depth::minor)
                texts.push_back(std::to_string(i) + ": " + describe(dial.dialSlots()[i]));
        return texts;
    }

    static std::vector<std::string> moments(UnixTime now)
    {
        std::vector<std::string> texts;
        for (const auto& [moment, date] : CapsuleMoments::upcoming(now, Calendar::current()))
            texts.push_back(std::string(rawValue(moment)) + " " + shown(date));
        return texts;
    }
};

} // namespace

TEST_F(CapsuleDialTest, FollowsTheWorkedExample)
{
    // From 10:07 the quarters run to 11:00, the last one within the hour, and whole hours follow
    // from 12:00. Those cover 07:00 to 22:00, so Tuesday's 22:00 is followed by Wednesday's 07:00.
    const CapsuleDial dial(local("2025-03-11 10:07"), Calendar::current(), true);
    const std::vector<std::string> opening = {
        "now major",       "sit moment sit",  "Tue 10:15 minor", "Tue 10:30 minor", "Tue 10:45 minor",
        "Tue 11:00 major", "Tue 12:00 major", "Tue 13:00 minor", "Tue 14:00 minor", "Tue 15:00 minor",
        "Tue 16:00 minor", "Tue 17:00 minor", "Tue 18:00 minor", "Tue 19:00 minor", "Tue 20:00 moment evening",
        "Tue 21:00 minor", "Tue 22:00 minor", "Wed 07:00 major", "Wed 08:00 minor", "Wed 09:00 moment morning",
        "Wed 10:00 minor",
    };
    EXPECT_EQ(described(dial, opening.size()), opening);
    // Each further day opens on 07:00, Monday's 09:00 is the Monday moment, and the week ends at 10:00
    // a week later, since 11:00 lies beyond the horizon.
    const std::vector<std::string> expectedMarks = {
        "0: now major",
        "1: sit moment sit",
        "5: Tue 11:00 major",
        "6: Tue 12:00 major",
        "14: Tue 20:00 moment evening",
        "17: Wed 07:00 major",
        "19: Wed 09:00 moment morning",
        "33: Thu 07:00 major",
        "49: Fri 07:00 major",
        "65: Sat 07:00 major",
        "81: Sun 07:00 major",
        "97: Mon 07:00 major",
        "99: Mon 09:00 moment monday",
        "113: Tue 07:00 major",
    };
    // A full day has 16 hourly slots, which is why the 07:00 marks lie 16 apart, from 17 to 113.
    EXPECT_EQ(marks(dial), expectedMarks);
    EXPECT_EQ(describe(dial.dialSlots().back()), "Tue 10:00 minor");
    EXPECT_EQ(dial.lastIndex(), 116);
    EXPECT_EQ(dial.momentIndexes(), (std::vector<qsizetype>{1, 14, 19, 99}));
    // Slot 6 is 12:00, the first that lies more than a quarter of an hour after the one before it.
    EXPECT_EQ(dial.hourlyStart(), 6);
}

TEST_F(CapsuleDialTest, OffersTheMomentsThatAreStillAhead)
{
    // The evening needs 15 minutes of notice: 19:45 still offers it, 19:46 does not. Monday is
    // left out on a Sunday, when the morning is already Monday 09:00. On a Monday it means the
    // following week and must lie within seven times 24 hours, so 09:00 reaches it and 08:59 does
    // not. The week of the spring change is an hour shorter and moves that limit to 08:00; the
    // autumn one moves it to 10:00.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"2025-03-11 19:40", {"evening Tue 20:00", "morning Wed 09:00", "monday Mon 09:00"}},
        {"2025-03-11 19:45", {"evening Tue 20:00", "morning Wed 09:00", "monday Mon 09:00"}},
        {"2025-03-11 19:46", {"morning Wed 09:00", "monday Mon 09:00"}},
        {"2025-03-15 12:00", {"evening Sat 20:00", "morning Sun 09:00", "monday Mon 09:00"}},
        {"2025-03-16 12:00", {"evening Sun 20:00", "morning Mon 09:00"}},
        {"2025-03-10 08:59", {"evening Mon 20:00", "morning Tue 09:00"}},
        {"2025-03-10 09:00", {"evening Mon 20:00", "morning Tue 09:00", "monday Mon 09:00"}},
        // The clocks go forward on the night of 30 March: next Monday 09:00 is a week away from 08:00.
        {"2025-03-24 08:30", {"evening Mon 20:00", "morning Tue 09:00", "monday Mon 09:00"}},
        {"2025-03-24 07:59", {"evening Mon 20:00", "morning Tue 09:00"}},
        // And back on the night of 26 October: from 10:00 on.
        {"2025-10-20 09:59", {"evening Mon 20:00", "morning Tue 09:00"}},
        {"2025-10-20 10:00", {"evening Mon 20:00", "morning Tue 09:00", "monday Mon 09:00"}},
    };
    for (const auto& [now, expected] : cases)
        EXPECT_EQ(moments(local(now)), expected) << now;
    // The short text shows no date, so this makes sure that Monday is the one a week ahead and not
    // today.
    EXPECT_EQ(CapsuleMoments::upcoming(local("2025-03-10 09:00"), Calendar::current()).back().second.seconds,
              local("2025-03-17 09:00").seconds);
}

TEST_F(CapsuleDialTest, MarksTheEveningOnlyWhenItIsOffered)
{
    const CapsuleDial early(local("2025-03-11 19:40"), Calendar::current(), false);
    EXPECT_EQ(described(early, 6), (std::vector<std::string>{"now major", "Tue 19:45 minor", "Tue 20:00 moment evening",
                                                             "Tue 20:15 minor", "Tue 20:30 minor", "Tue 21:00 major"}));
    // Six minutes later the evening is no longer offered, and the slot at 20:00 stays as an
    // ordinary full hour.
    const CapsuleDial late(local("2025-03-11 19:46"), Calendar::current(), false);
    EXPECT_EQ(described(late, 6), (std::vector<std::string>{"now major", "Tue 20:00 major", "Tue 20:15 minor",
                                                            "Tue 20:30 minor", "Tue 20:45 minor", "Tue 21:00 major"}));
}

TEST_F(CapsuleDialTest, CarriesQuartersOverMidnightAndWaitsForMorning)
{
    // The daytime limits apply to the hourly part alone. The quarters run on past midnight to
    // 00:45, and the next slot is 07:00.
    const CapsuleDial dial(local("2025-03-11 23:50"), Calendar::current(), false);
    EXPECT_EQ(described(dial, 7),
              (std::vector<std::string>{"now major", "Wed 00:00 major", "Wed 00:15 minor", "Wed 00:30 minor",
                                        "Wed 00:45 minor", "Wed 07:00 major", "Wed 08:00 minor"}));
}

TEST_F(CapsuleDialTest, KeepsSlotsThatLieExactlyOnItsLimits)
{
    // Starting on a quarter, the dial does not repeat the present as a slot: 10:15 comes first.
    // Both far limits are inclusive, so 11:00 belongs to the quarters and the last slot lies
    // exactly on the horizon.
    const UnixTime now = local("2025-03-11 10:00");
    const CapsuleDial dial(now, Calendar::current(), false);
    EXPECT_EQ(described(dial, 6), (std::vector<std::string>{"now major", "Tue 10:15 minor", "Tue 10:30 minor",
                                                            "Tue 10:45 minor", "Tue 11:00 major", "Tue 12:00 major"}));
    EXPECT_EQ(dial.dialSlots().back().when, When::at(UnixTime{now.seconds + CapsuleDial::horizon}));
}

TEST_F(CapsuleDialTest, StepsByWallHoursAcrossAChangeOfClocks)
{
    // Both dates are the Thursday before a change of clocks, so the Sunday of the change lies
    // inside the week.
    for (const char* now : {"2025-03-27 10:07", "2025-10-23 10:07"}) {
        const CapsuleDial dial(local(now), Calendar::current(), true);
        std::vector<std::string> sunday;
        for (const auto& slot : dial.dialSlots()) {
            const auto date = slot.when.date();
            // Now and sit have no date, and the first stretch may hold quarters, so both are
            // passed over before the minutes are checked.
            if (!date || date->seconds <= local(now).seconds + CapsuleDial::fineSpan)
                continue;
            const std::string text = shown(*date);
            // The text has the form "Sun 07:00", with the hour at position 4 and the minutes at 7.
            EXPECT_EQ(text.substr(7), "00") << text;
            if (text.starts_with("Sun"))
                sunday.push_back(text.substr(4, 2));
        }
        // Adding 24 hours to Saturday's 07:00 would open this Sunday at 08:00 in spring and at
        // 06:00 in autumn.
        EXPECT_EQ(sunday, (std::vector<std::string>{"07", "08", "09", "10", "11", "12", "13", "14", "15", "16", "17",
                                                    "18", "19", "20", "21", "22"}))
            << now;
        EXPECT_EQ(describe(dial.slot(dial.momentIndexes().back())), "Mon 09:00 moment monday") << now;
    }
}

TEST_F(CapsuleDialTest, FindsQuartersAndHours)
{
    const Calendar calendar = Calendar::current();
    // A time already on a quarter stays where it is, while a single second more moves on to the
    // next one.
    const std::pair<const char*, const char*> quarters[] = {
        {"2025-03-11 10:12", "2025-03-11 10:15"},
        {"2025-03-11 10:15", "2025-03-11 10:15"},
        {"2025-03-11 10:15:01", "2025-03-11 10:30"},
        {"2025-03-11 23:59", "2025-03-12 00:00"},
    };
    for (const auto& [date, expected] : quarters)
        EXPECT_EQ(CapsuleDial::quarterAtOrAfter(local(date), calendar), local(expected)) << date;
    const UnixTime quarter = local("2025-03-11 10:15");
    // Part seconds are rounded away as well: the result is the exact quarter, with no fraction
    // left over.
    EXPECT_EQ(CapsuleDial::quarterAtOrAfter(UnixTime{quarter.seconds - 0.25}, calendar), quarter);
    EXPECT_EQ(CapsuleDial::hourAtOrAfter(local("2025-03-11 10:45"), calendar), local("2025-03-11 11:00"));
    EXPECT_EQ(CapsuleDial::hourAtOrAfter(local("2025-03-11 11:00"), calendar), local("2025-03-11 11:00"));
}

TEST_F(CapsuleDialTest, AnswersItsQueries)
{
    // The same moment with and without the sit slot: sit takes index 1 and moves the timed slots
    // up by one.
    const UnixTime now = local("2025-03-11 10:50");
    const CapsuleDial withSit(now, Calendar::current(), true);
    const CapsuleDial withoutSit(now, Calendar::current(), false);
    EXPECT_EQ(withSit.slot(2).when, When::at(local("2025-03-11 11:00")));
    EXPECT_EQ(withoutSit.slot(1).when, When::at(local("2025-03-11 11:00")));
    // An index outside the dial is held to its ends, so a caller can pass any position.
    EXPECT_EQ(withSit.slot(-5).when, When::now());
    EXPECT_EQ(withSit.slot(100'000), withSit.dialSlots().back());
    EXPECT_EQ(withSit.index(When::now()), 0);
    EXPECT_EQ(withSit.index(When::sit()), 1);
    EXPECT_EQ(withoutSit.index(When::sit()), std::nullopt);
    EXPECT_EQ(withSit.index(When::at(local("2025-03-11 11:15"))), 3);
    // An exact lookup finds nothing between two slots; nearestIndex is the one that settles for a
    // neighbour.
    EXPECT_EQ(withSit.index(When::at(local("2025-03-11 11:20"))), std::nullopt);
    // Quarter hours 11:00 to 11:45, then 12:00 only a quarter later: the spacing widens at 13:00.
    EXPECT_EQ(describe(withSit.slot(*withSit.hourlyStart())), "Tue 13:00 minor");

    // Dates before the dial give 2, the first timed slot, and not now or sit. 11:08 is 8 minutes
    // from 11:00 and 7 from 11:15, so it gives 3.
    const std::pair<const char*, qsizetype> nearest[] = {
        {"2025-03-11 11:07:30", 2}, // exactly between 11:00 and 11:15: the earlier
        {"2025-03-11 11:08", 3},
        {"2025-03-01 00:00", 2},
        {"2030-01-01 00:00", withSit.lastIndex()},
    };
    for (const auto& [date, index] : nearest)
        EXPECT_EQ(withSit.nearestIndex(local(date)), index) << date;

    const auto untimed =
        CapsuleDial::of({{When::now(), {}, Depth::major}, {When::sit(), CapsuleMoment::sit, Depth::moment}});
    ASSERT_TRUE(untimed);
    // With no timed slot to compare, the search falls back to the first slot.
    EXPECT_EQ(untimed->nearestIndex(now), 0);
    EXPECT_EQ(untimed->hourlyStart(), std::nullopt);
    // An empty list makes no dial, so the one built above can rely on having a first and a last
    // slot.
    EXPECT_FALSE(CapsuleDial::of({}));
}

TEST(CapsuleSlot, ReadsATermAsItsLandingTime)
{
    // Two terms share the same time and differ only in the flag after it, which shows that sitting
    // takes precedence over the time.
    CapsuleTerm sitting = CapsuleTerm::make("a", UnixTime{1'800'000'000}, true, 0, 1);
    CapsuleTerm timed = CapsuleTerm::make("a", UnixTime{1'800'000'000}, false, 0, 1);
    CapsuleTerm plain = CapsuleTerm::make("a", std::nullopt, false, 0, 1);
    EXPECT_EQ(When::of(sitting), When::sit());
    EXPECT_EQ(When::of(timed), When::at(UnixTime{1'800'000'000}));
    EXPECT_EQ(When::of(plain), When::now());
    EXPECT_EQ(When::now().date(), std::nullopt);
}

TEST(CapsuleMoment, TravelsAsItsName)
{
    EXPECT_EQ(Json::encode(std::vector{CapsuleMoment::sit, CapsuleMoment::monday}), R"(["sit","monday"])");
    EXPECT_EQ(Json::decode<CapsuleMoment>(R"("evening")"), CapsuleMoment::evening);
    // An unknown name is an error here and does not fall back to some default moment.
    EXPECT_THROW((void)Json::decode<CapsuleMoment>(R"("noon")"), JsonError);
}

TEST_F(CapsuleDialTest, SetsClockTimesThatTheWallSkipsOrRepeats)
{
    const Calendar calendar = Calendar::current();
    // 02:30 does not exist on this day, as the clocks jump from 02:00 to 03:00. The answer is the
    // end of the gap, 03:00, not 03:30.
    EXPECT_EQ(calendar.settingTime(local("2025-03-30 12:00"), 2, 30, 0), local("2025-03-30 03:00"));
    // 02:30 comes twice on this day, so its text alone would be ambiguous. One hour of real time
    // after 01:30 is the first of the two.
    const UnixTime firstHalfPastTwo{local("2025-10-26 01:30").seconds + 3'600};
    EXPECT_EQ(calendar.settingTime(local("2025-10-26 12:00"), 2, 30, 0), firstHalfPastTwo);
    EXPECT_EQ(calendar.startOfDay(local("2025-03-30 12:00")), local("2025-03-30 00:00"));
    EXPECT_FALSE(Calendar::inZone(u"Mars/Olympus"));
    EXPECT_TRUE(Calendar::inZone(u"Europe/Warsaw"));
}
