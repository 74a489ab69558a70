#include "kit/phone/SceneCuts.h"
#include "kit/phone/Fling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace plivok;
using SceneCuts::Cut;
using SceneCuts::Sample;

namespace {

const std::vector<float> red{1, 0, 0};
const std::vector<float> green{0, 1, 0};
const std::vector<float> teal{0, 0.4f, 0.6f}; // 0.6 from green, 1 from red
const std::vector<float> pink{0.4f, 0, 0.6f}; // 0.6 from red, 1 from green

/// Ten samples a second of `seconds` of video, red until the first change, then the given colours.
std::vector<Sample> video(double seconds, std::vector<std::pair<int, std::vector<float>>> changes)
{
    std::vector<Sample> samples;
    std::vector<float> now = red;
    for (int i = 0; i < std::lround(seconds * 10); ++i) {
        for (const auto& [at, colors] : changes)
            if (at == i)
                now = colors;
        samples.push_back({i / 10.0, now});
    }
    return samples;
}

double refined(const Sample& before, const Sample& after, double frame, const SceneCuts::Probe& probe)
{
    double result = -1;
    Scope scope;
    scope.spawn([&]() -> Task<void> { result = co_await SceneCuts::refine(before, after, frame, probe); }());
    return result;
}

} // namespace

TEST(SceneCuts, DifferenceIsTheShareThatMoved)
{
    EXPECT_FLOAT_EQ(SceneCuts::difference(red, green), 1);
    EXPECT_FLOAT_EQ(SceneCuts::difference(green, teal), 0.6f);
    const std::vector<float> shorter{0, 1};
    EXPECT_FLOAT_EQ(SceneCuts::difference(shorter, red), 1);
    EXPECT_FLOAT_EQ(SceneCuts::difference({}, red), 0);
}

TEST(SceneCuts, FindsStrongChangesAwayFromTheEnds)
{
    EXPECT_TRUE(SceneCuts::cuts(video(0.2, {{1, green}}), 0.2).empty());
    EXPECT_EQ(SceneCuts::cuts(video(10, {{30, green}}), 10), (std::vector<Cut>{{2.95, 1, 30}}));
    // 0.15 s after the start and 0.15 s before the end are too close to them.
    EXPECT_TRUE(SceneCuts::cuts(video(10, {{2, green}}), 10).empty());
    EXPECT_TRUE(SceneCuts::cuts(video(10, {{99, green}}), 10).empty());
    // Two changes 0.5 s apart: only the stronger stays, whichever comes first.
    EXPECT_EQ(SceneCuts::cuts(video(10, {{30, green}, {35, teal}}), 10), (std::vector<Cut>{{2.95, 1, 30}}));
    EXPECT_EQ(SceneCuts::cuts(video(10, {{30, pink}, {35, green}}), 10), (std::vector<Cut>{{3.45, 1, 35}}));
    EXPECT_EQ(SceneCuts::cuts(video(10, {{30, green}, {40, teal}}), 10).size(), 2u);
}

TEST(SceneCuts, AChangeMustStandOutFromItsNeighbourhood)
{
    // Every step changes by 0.35, and into and out of blue at 3 s by 1: the local level is 0.35, and 1 is not
    // above 3 × 0.35 + 0.05. In a still video the same blue frame makes a cut.
    const std::vector<float> blue{0, 0, 1};
    std::vector<Sample> busy;
    for (int i = 0; i < 60; ++i) {
        const float a = i % 2 ? 0.65f : 1.0f;
        busy.push_back({i / 10.0, i == 30 ? blue : std::vector<float>{a, 1 - a, 0}});
    }
    EXPECT_TRUE(SceneCuts::cuts(busy, 6).empty());
    EXPECT_EQ(SceneCuts::cuts(video(6, {{30, blue}, {31, red}}), 6), (std::vector<Cut>{{2.95, 1, 30}}));
}

TEST(SceneCuts, SpacingKeepsTheStrongest)
{
    const Cut cuts[] = {{1.0, 0.5f, 10}, {1.5, 0.9f, 15}, {3.0, 0.4f, 30}};
    EXPECT_EQ(SceneCuts::spaced(cuts, 1), (std::vector<Cut>{{1.5, 0.9f, 15}, {3.0, 0.4f, 30}}));
    EXPECT_EQ(SceneCuts::spaced(cuts, 0.5).size(), 3u);
    const Cut tied[] = {{2.0, 0.5f, 20}, {1.5, 0.5f, 15}};
    EXPECT_EQ(SceneCuts::spaced(tied, 1), (std::vector<Cut>{{2.0, 0.5f, 20}}));
}

TEST(SceneCuts, RefinesACutToItsFirstFrame)
{
    // Thirty frames a second; the new scene begins with frame 46. The probe decodes the frame shown at a time.
    constexpr double frame = 1.0 / 30;
    int probes = 0;
    const SceneCuts::Probe probe = [&](double time) -> Task<std::optional<Sample>> {
        ++probes;
        const int index = int(std::floor(time * 30 + 1e-9));
        co_return Sample{index / 30.0, index >= 46 ? green : red};
    };
    EXPECT_DOUBLE_EQ(refined({1.0, red}, {2.0, green}, frame, probe), 46 / 30.0 + 0.4 * frame);
    EXPECT_LE(probes, 24);

    const SceneCuts::Probe blind = [](double) -> Task<std::optional<Sample>> { co_return std::nullopt; };
    EXPECT_DOUBLE_EQ(refined({1.0, red}, {2.0, green}, frame, blind), 2.0 + 0.4 * frame);
    // A probe that answers with a frame outside the bounds stops the search.
    const SceneCuts::Probe stuck = [](double) -> Task<std::optional<Sample>> { co_return Sample{1.0, red}; };
    EXPECT_DOUBLE_EQ(refined({1.0, red}, {2.0, green}, frame, stuck), 2.0 + 0.4 * frame);
}

TEST(Fling, WeighsTheLastTenthOfASecond)
{
    const std::vector<std::pair<double, double>> steady{{0, 0}, {0.05, 5}, {0.1, 10}};
    EXPECT_NEAR(Fling::velocity(steady, 0.12), 100, 1e-9);
    EXPECT_EQ(Fling::velocity(steady, 0.15), 0.0); // rested 50 ms
    EXPECT_EQ(Fling::velocity({}, 0), 0.0);
    const std::vector<std::pair<double, double>> one{{0.1, 10}};
    EXPECT_EQ(Fling::velocity(one, 0.1), 0.0);
    const std::vector<std::pair<double, double>> tooClose{{0.1, 0}, {0.105, 10}};
    EXPECT_EQ(Fling::velocity(tooClose, 0.11), 0.0);
    // Speeding up: the weighted least-squares slope, from the same weights written out in Python.
    const std::vector<std::pair<double, double>> speeding{{0, 0}, {0.01, 0.5}, {0.03, 2}, {0.06, 4.5}, {0.09, 9}};
    EXPECT_NEAR(Fling::velocity(speeding, 0.1), 103.04984186913141, 1e-9);
    // Samples older than 0.1 s before the last one do not count.
    const std::vector<std::pair<double, double>> old{{-1, 500}, {0, 0}, {0.05, 5}, {0.1, 10}};
    EXPECT_NEAR(Fling::velocity(old, 0.12), 100, 1e-9);
}
