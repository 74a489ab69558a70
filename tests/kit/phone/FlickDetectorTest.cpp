#include "kit/phone/FlickDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace plivok;
using Outcome = FlickDetector::StrokeReport::Outcome;

namespace {

constexpr MotionSample::Vector upright{0, -0.99, 0};

/// Feeds a detector a hundred samples a second and keeps the events with their times.
struct Motion {
    FlickDetector detector;
    int tick = 0;        // hundredths of a second
    double sideways = 0; ///< rotation about y of the samples to come
    std::vector<std::pair<double, FlickDetector::Event>> events;

    double now() const { return tick / 100.0; }

    void sample(double forwardRate, MotionSample::Vector gravity = upright, MotionSample::Vector acceleration = {})
    {
        const MotionSample s{now(), {-forwardRate, sideways, 0}, acceleration, gravity};
        if (const auto event = detector.feed(s))
            events.emplace_back(now(), *event);
        ++tick;
    }

    void calm(double seconds, MotionSample::Vector gravity = upright)
    {
        for (int i = std::lround(seconds * 100); i > 0; --i)
            sample(0, gravity);
    }

    /// A forward stroke over 0.2 s whose rate rises smoothly to `peak` and falls back: peak × sin(π i ÷ 20)
    /// at sample i of 0 … 20. The last six samples carry `end` as their gravity.
    void stroke(double peak, MotionSample::Vector gravity = upright, std::optional<MotionSample::Vector> end = {})
    {
        for (int i = 0; i <= 20; ++i)
            sample(peak * std::sin(std::numbers::pi * i / 20), i >= 15 && end ? *end : gravity);
    }

    Outcome outcome() const { return detector.lastStroke().value().outcome; }
};

} // namespace

TEST(FlickDetector, AnnouncesAndReportsASharpFlick)
{
    Motion motion;
    motion.calm(0.6);
    motion.stroke(6);

    // The gentle level (3 rad/s) is reached at 0.64 and held 0.03 s at 0.67; the rate first falls to half the
    // peak at 0.77, where 6 sin(0.85π) = 2.72. The stroke starts at 0.61, the last sample below 1.2 rad/s.
    ASSERT_EQ(motion.events.size(), 2u);
    EXPECT_DOUBLE_EQ(motion.events[0].first, 0.67);
    EXPECT_EQ(motion.events[0].second, FlickDetector::Event{FlickDetector::WindUp{}});
    EXPECT_DOUBLE_EQ(motion.events[1].first, 0.77);
    EXPECT_EQ(motion.events[1].second, FlickDetector::Event{(Flick{0.5, 0.61})});

    const auto& report = motion.detector.lastStroke().value();
    EXPECT_EQ(report.outcome, Outcome::flick);
    EXPECT_TRUE(report.sharp);
    EXPECT_EQ(report.start, 0.61);
    EXPECT_EQ(report.end, 0.77);
    EXPECT_EQ(report.peak, 6.0);
    // Σ 0.01 × 6 sin(π i ÷ 20) over i = 2 … 17, summed in Python over the same sample times.
    EXPECT_NEAR(report.angle, 0.7250591287031577, 1e-12);
    EXPECT_DOUBLE_EQ(report.purity, 1.0);
}

TEST(FlickDetector, StrengthGrowsWithThePeak)
{
    const std::pair<double, double> cases[] = {{4, 1.0 / 6}, {7.5, 0.75}, {12, 1}};
    for (const auto& [peak, strength] : cases) {
        Motion motion;
        motion.calm(0.6);
        motion.stroke(peak);
        ASSERT_FALSE(motion.events.empty()) << peak;
        const auto* flick = std::get_if<Flick>(&motion.events.back().second);
        ASSERT_NE(flick, nullptr) << peak;
        EXPECT_DOUBLE_EQ(flick->strength, strength) << peak;
    }
}

TEST(FlickDetector, JudgesPostureAtTheStartAndTheEnd)
{
    struct Case {
        double peak; // 4 never holds the sharp level, 6 does
        MotionSample::Vector start;
        std::optional<MotionSample::Vector> end;
        Outcome outcome;
    };
    const Case cases[] = {
        {6, {0, -0.6, 0}, {}, Outcome::flick},
        {4, {0, -0.6, 0}, {}, Outcome::notRaised},
        {4, {0, -0.95, 0}, {}, Outcome::flick},
        {4, {0.45, -0.95, 0}, {}, Outcome::notRaised},
        {6, {0, -0.3, 0}, {}, Outcome::badPosture},
        {6, {0.6, -0.8, 0}, {}, Outcome::badPosture},
        {6, {0, -0.8, 0.5}, {}, Outcome::badPosture},
        {6, upright, MotionSample::Vector{0, 0.7, 0}, Outcome::flick},
        {6, upright, MotionSample::Vector{0, 0.8, 0}, Outcome::endedLow},
        {4, upright, MotionSample::Vector{0, -0.25, 0}, Outcome::flick},
        {4, upright, MotionSample::Vector{0, -0.1, 0}, Outcome::endedLow},
    };
    for (const auto& c : cases) {
        Motion motion;
        motion.calm(0.6, c.start);
        motion.stroke(c.peak, c.start, c.end);
        EXPECT_EQ(motion.outcome(), c.outcome) << c.peak << " " << c.start.x << " " << c.start.y;
    }
}

TEST(FlickDetector, JudgesTheLengthAndShapeOfTheStroke)
{
    // 6 sin(π i ÷ 10) from 0.60 s: the stroke starts at 0.60 and ends at 0.69, where the rate is 1.85, having
    // held the sharp level from 0.63 to 0.67. Announced at 0.65, then 0.09 s is too short.
    Motion brief;
    brief.calm(0.6);
    for (int i = 0; i <= 10; ++i)
        brief.sample(6 * std::sin(std::numbers::pi * i / 10));
    EXPECT_EQ(brief.outcome(), Outcome::tooShort);
    ASSERT_EQ(brief.events.size(), 1u);
    EXPECT_DOUBLE_EQ(brief.events[0].first, 0.65);
    EXPECT_EQ(brief.detector.lastStroke()->end, 0.69);

    // 3.5 rad/s from 0.60 to 1.20 s, then 1.5 (below half the peak, above 1.2): 0.62 s from the start at 0.59.
    Motion slow;
    slow.calm(0.6);
    for (int i = 0; i <= 60; ++i)
        slow.sample(3.5);
    slow.sample(1.5);
    EXPECT_EQ(slow.outcome(), Outcome::tooLong);
    EXPECT_FALSE(slow.detector.lastStroke()->sharp);

    // 4 rad/s for 0.4 s and then 2: a gentle stroke of 0.41 s that turns 40 × 0.04 + 0.02 = 1.62 rad, more
    // than the 1.5 allowed without the sharp level.
    Motion wide;
    wide.calm(0.6);
    for (int i = 0; i < 40; ++i)
        wide.sample(4);
    wide.sample(2);
    EXPECT_EQ(wide.outcome(), Outcome::wrongShape);
    EXPECT_NEAR(wide.detector.lastStroke()->angle, 1.62, 1e-9);

    // The sharp stroke of the first test, turning sideways at 3 rad/s after its start: 16 samples add 0.48 rad
    // about y to 0.725 about x, a purity of 0.834.
    Motion twisted;
    twisted.calm(0.6);
    twisted.sample(0);
    twisted.sample(6 * std::sin(std::numbers::pi / 20));
    twisted.sideways = 3;
    for (int i = 2; i <= 20; ++i)
        twisted.sample(6 * std::sin(std::numbers::pi * i / 20));
    EXPECT_EQ(twisted.outcome(), Outcome::wrongShape);
    EXPECT_NEAR(twisted.detector.lastStroke()->purity, 0.7250591287031577 / std::hypot(0.7250591287031577, 0.48), 1e-9);
    ASSERT_EQ(twisted.events.size(), 1u); // the wind-up only
}

TEST(FlickDetector, NeedsACalmStretchBeforeTheStroke)
{
    Motion shortHistory; // samples are kept from 0.1 s on, and the calm point lies at 0.15 s
    shortHistory.calm(0.15);
    shortHistory.stroke(6);
    EXPECT_EQ(shortHistory.outcome(), Outcome::notCalm);

    Motion longer;
    longer.calm(0.3);
    longer.stroke(6);
    EXPECT_EQ(longer.outcome(), Outcome::flick);

    Motion afterGap;
    afterGap.calm(0.6);
    afterGap.tick += 6; // 0.07 s since the last sample
    afterGap.stroke(6);
    EXPECT_EQ(afterGap.outcome(), Outcome::notCalm);
    EXPECT_TRUE(afterGap.events.empty());

    Motion shaken;
    shaken.calm(0.55);
    shaken.sample(0, upright, {1.3, 0, 0}); // moved at the calm point
    shaken.stroke(6);
    EXPECT_EQ(shaken.outcome(), Outcome::notCalm);
}

TEST(FlickDetector, ABackwardSwingSpoilsTheStroke)
{
    const std::pair<double, MotionSample::Vector> swings[] = {
        {-6.5, {}},       // rotating backward at 6.5 rad/s
        {0, {0, 0, 1.7}}, // (0 × 0 − (−0.99) × 1.7) ÷ 0.99 = 1.7 g backward
    };
    for (const auto& [forwardRate, acceleration] : swings) {
        Motion motion;
        motion.calm(0.4);
        motion.sample(forwardRate, upright, acceleration); // 0.2 s before the stroke: outside the calm span
        motion.calm(0.19);
        motion.stroke(6);
        EXPECT_EQ(motion.outcome(), Outcome::afterBackward) << forwardRate;
    }
}

TEST(FlickDetector, WaitsForTheCooldownAfterAFlick)
{
    Motion motion;
    motion.calm(0.6);
    motion.stroke(6);
    motion.calm(0.3);
    motion.stroke(6); // ends 0.5 s after the first flick's end
    EXPECT_EQ(motion.outcome(), Outcome::tooSoon);
    ASSERT_EQ(motion.events.size(), 2u); // the first stroke's wind-up and flick only

    motion.calm(0.5);
    motion.stroke(6);
    EXPECT_EQ(motion.outcome(), Outcome::flick);
}

TEST(FlickDetector, IgnoresShortBurstsAndStaleSamples)
{
    Motion motion;
    motion.calm(0.6);
    motion.sample(3.5);
    motion.sample(3.5); // 0.01 s at the gentle level
    motion.calm(0.2);
    EXPECT_TRUE(motion.events.empty());
    EXPECT_EQ(motion.detector.lastStroke(), std::nullopt);

    // Mid-stroke, a sample from the past with a rate that would end the stroke changes nothing.
    for (int i = 0; i <= 12; ++i)
        motion.sample(6 * std::sin(std::numbers::pi * i / 20));
    EXPECT_EQ(motion.detector.feed({0.5, {}, {}, upright}), std::nullopt);
    EXPECT_EQ(motion.detector.feed({std::nan(""), {}, {}, upright}), std::nullopt);
    EXPECT_EQ(motion.detector.lastStroke(), std::nullopt);
    for (int i = 13; i <= 20; ++i)
        motion.sample(6 * std::sin(std::numbers::pi * i / 20));
    ASSERT_EQ(motion.events.size(), 2u);
    EXPECT_EQ(motion.outcome(), Outcome::flick);
}

TEST(FlickDetector, ResetKeepsParametersAndTheLastReport)
{
    Motion motion;
    motion.detector.cooldown = 5;
    motion.calm(0.6);
    motion.stroke(6);
    const auto report = motion.detector.lastStroke();
    motion.detector.reset();
    EXPECT_EQ(motion.detector.cooldown, 5.0);
    EXPECT_EQ(motion.detector.lastStroke(), report);

    // Afresh: the first sample only starts the warm-up, and the last flick no longer counts.
    motion.calm(0.3);
    motion.stroke(6);
    EXPECT_EQ(motion.outcome(), Outcome::flick);
    EXPECT_EQ(motion.events.size(), 4u);
}
