/*
 * Plays locks, unlocks and idle samples into a state that records when someone came back from a
 * long absence, and also checks a simpler clock for leaving and returning. An absence opens with a
 * lock or a long idle sample, and its end sets the last return only if it lasted long enough. All
 * times are given by hand, so the order of the events fully determines the outcome.
 */
#include "capsules/CapsuleBreaks.h"
#include "capsules/AwayClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

using namespace plivok;

namespace {

struct Lock {
    double at;
};
struct Unlock {
    double at;
};
// The idle value is the number of seconds already spent idle at the time of the sample, so the
// absence began at the difference of the two.
struct Sample {
    double at;
    double idle;
};
struct Drop {};
using Event = std::variant<Lock, Unlock, Sample, Drop>;

// Feeds the events in order into one fresh state and returns what is left at the end, including an
// absence that is still open.
CapsuleBreaks play(const std::vector<Event>& events)
{
    CapsuleBreaks breaks;
    for (const auto& event : events) {
        if (const auto* lock = std::get_if<Lock>(&event))
            breaks.lock(UnixTime{lock->at});
        else if (const auto* unlock = std::get_if<Unlock>(&event))
            breaks.unlock(UnixTime{unlock->at});
        else if (const auto* sample = std::get_if<Sample>(&event))
            breaks.update(UnixTime{sample->at}, sample->idle);
        else
            breaks.dropIdle();
    }
    return breaks;
}

} // namespace

TEST(CapsuleBreaks, OnlyLongAbsencesCountAsReturns)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::optional<double> lastReturn;
        std::optional<CapsuleBreaks::Away> away;
    };
    using A = CapsuleBreaks::Away;
    // A return needs an absence of 300 seconds, however it began. Idleness opens one at 600
    // seconds and ends it below 5. Sample{1000, 600} starts at 400: ending at 1100 makes 700
    // seconds and counts, ending at 599 makes 199 and does not. A lock on top keeps that start, so
    // an unlock at 1150 counts although the screen was locked for only 50 seconds.
    const Case cases[] = {
        {"fresh", {}, {}, {}},
        {"locked 299 s", {Lock{1000}, Unlock{1299}}, {}, {}},
        {"locked 300 s", {Lock{1000}, Unlock{1300}}, 1300, {}},
        {"a second lock keeps the first start", {Lock{1000}, Lock{1200}, Unlock{1300}}, 1300, {}},
        {"idle 599.9 s opens nothing", {Sample{1000, 599.9}, Sample{1700, 0}}, {}, {}},
        {"idle 600 s opens an absence dated back", {Sample{1000, 600}}, {}, A::idle},
        {"idle ends below 5 s only", {Sample{1000, 600}, Sample{1100, 5}}, {}, A::idle},
        {"idle return", {Sample{1000, 600}, Sample{1100, 4.9}}, 1100, {}},
        {"idle ended too soon", {Sample{1000, 600}, Sample{599, 0}}, {}, {}},
        {"idle then lock counts from the idle start", {Sample{1000, 600}, Lock{1100}, Unlock{1150}}, 1150, {}},
        {"samples do nothing while locked", {Lock{1000}, Sample{1100, 0}, Sample{1200, 900}}, {}, A::locked},
        {"unlock does not end an idle absence", {Sample{1000, 600}, Unlock{1100}}, {}, A::idle},
        {"unknown idle time changes nothing", {Sample{1000, 600}, Sample{1100, nan}}, {}, A::idle},
        {"a dropped idle absence gives no return", {Sample{1000, 700}, Drop{}, Sample{2000, 0}}, {}, {}},
        {"a drop leaves a lock alone", {Lock{1000}, Drop{}, Unlock{1400}}, 1400, {}},
    };
    for (const auto& [what, events, lastReturn, away] : cases) {
        const auto breaks = play(events);
        // Presence is compared first, so that a missing or unexpected return fails before the
        // values are looked at.
        EXPECT_EQ(breaks.lastReturn.has_value(), lastReturn.has_value()) << what;
        if (breaks.lastReturn && lastReturn)
            EXPECT_EQ(breaks.lastReturn->seconds, *lastReturn) << what;
        EXPECT_EQ(breaks.away, away) << what;
        // The kind and the start of an absence are set and cleared together.
        EXPECT_EQ(breaks.awaySince.has_value(), away.has_value()) << what;
    }
    EXPECT_EQ(play({Sample{1000, 600}}).awaySince, UnixTime{400});
}

TEST(CapsuleBreaks, ReturnedMeansStrictlyLater)
{
    const auto breaks = play({Lock{1000}, Unlock{1300}});
    // The return at 1300 is later than 1299.5 but not than 1300 itself. Without a return the
    // answer is no, even for a time long past.
    EXPECT_TRUE(breaks.returned(UnixTime{1299.5}));
    EXPECT_FALSE(breaks.returned(UnixTime{1300}));
    EXPECT_FALSE(CapsuleBreaks{}.returned(UnixTime{-1e9}));
}

TEST(CapsuleBreaks, ReadsAndWritesItsJson)
{
    // The last lock leaves an absence open, so all three fields are written; a fresh state omits
    // them and gives an empty object.
    const auto breaks = play({Lock{1000}, Unlock{1300}, Lock{2000}});
    const auto json = Json::encode(breaks, {.sortedKeys = true});
    EXPECT_EQ(json, R"({"away":"locked","awaySince":2000,"lastReturn":1300})");
    EXPECT_EQ(Json::decode<CapsuleBreaks>(json), breaks);
    EXPECT_EQ(Json::encode(CapsuleBreaks{}), "{}");
}

TEST(AwayClock, TellsALongAbsenceOnce)
{
    AwayClock clock;
    EXPECT_FALSE(clock.back(UnixTime{100}));
    clock.leave(UnixTime{100});
    // Exactly 15 seconds is not yet long; 15.5 is.
    EXPECT_FALSE(clock.back(UnixTime{115}));
    clock.leave(UnixTime{100});
    EXPECT_TRUE(clock.back(UnixTime{115.5}));
    // The long absence has been reported and used up, so a second call without a new leave says
    // no.
    EXPECT_FALSE(clock.back(UnixTime{200}));
}
