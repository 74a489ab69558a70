#include "kit/phone/NowBest.h"
#include "kit/phone/NowFaces.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace plivok {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(NowFaces, OpennessIsTheOutlinesHeightOverItsWidth)
{
    const std::vector<QPointF> box{{2, 5}, {12, 5}, {12, 8}, {2, 8}};
    EXPECT_DOUBLE_EQ(NowFaces::openness(box), 0.3);
    const std::vector<QPointF> three{{0, 0}, {10, 3}, {5, 9}};
    EXPECT_EQ(NowFaces::openness(three), 0);
    const std::vector<QPointF> upright{{4, 0}, {4, 1}, {4, 2}, {4, 3}};
    EXPECT_EQ(NowFaces::openness(upright), 0);
    const std::vector<QPointF> almondInPixels{{100, 50}, {110, 46}, {120, 50}, {110, 53}, {105, 48}};
    EXPECT_DOUBLE_EQ(NowFaces::openness(almondInPixels), 7.0 / 20);
}

TEST(NowFaces, TheEyeFactorRunsFromClosedToOpen)
{
    const std::pair<double, double> cases[] = {
        {0.12, 0}, {0.18, 0.5}, {0.24, 1}, {0.9, 1}, {0.05, 0}, {-1, 0}, {nan, 0},
    };
    for (const auto& [openness, factor] : cases)
        EXPECT_NEAR(NowFaces::eyes(openness), factor, 1e-12) << openness;
}

TEST(NowBest, AFrameIsWorthItsSharpnessAndItsFace)
{
    const struct {
        NowScore score;
        double sharpest;
        double value;
    } cases[] = {
        {{0, 5, {}, {}}, 10, 0.5},
        {{0, 20, {}, {}}, 10, 1},
        {{0, 5, {}, {}}, 0, 0},
        {{0, 0, 1.0, {}}, 0, 0.45},                      // a face alone, with open eyes
        {{0, 10, 1.0, 0.05}, 10, 0.25},                  // closed eyes keep a quarter
        {{0, 5, 0.8, 0.18}, 10, 0.625 * (0.36 + 0.275)}, // eyes half open
        {{0, 10, -0.5, {}}, 10, 0.55},                   // a face below 0 counts as 0
        {{0, 10, nan, {}}, 10, 0.55},
        {{0, 10, 2.0, {}}, 10, 1},
        {{0, 10, 1.0, nan}, 10, 0.25}, // eyes that are no number count as closed
    };
    for (const auto& row : cases)
        EXPECT_NEAR(NowBest::value(row.score, row.sharpest), row.value, 1e-12) << row.value;
}

std::vector<NowScore> burst(const std::vector<double>& sharpness, double step)
{
    std::vector<NowScore> scores;
    for (std::size_t i = 0; i < sharpness.size(); ++i)
        scores.push_back({double(i) * step, sharpness[i], {}, {}});
    return scores;
}

TEST(NowBest, MomentsArePeaksSpacedApartInTheirOrder)
{
    const auto flatTop = burst({2, 9, 9, 3}, 0.1);
    // Both frames of the flat top are peaks; the earlier is taken and the later lies within 0.4 s of it.
    EXPECT_EQ(NowBest::moments(flatTop, 6, 0, 0.4, 0.7), (std::vector<NowBest::Moment>{{0.1, 1.0f, 1}}));
    EXPECT_TRUE(NowBest::moments(flatTop, 0, 0, 0.4, 0.7).empty());
    EXPECT_TRUE(NowBest::moments(burst({2, 9}, 0.1)).empty());
    EXPECT_TRUE(NowBest::moments(burst({0, 0, 0, 0}, 0.1)).empty());

    // Taken best first (index 4, then 1), handed back by index, with offsets from the origin.
    const auto two = burst({1, 8, 1, 1, 10, 1}, 0.5);
    EXPECT_EQ(NowBest::moments(two, 6, 0.25, 0.4, 0.7),
              (std::vector<NowBest::Moment>{{0.25, 0.8f, 1}, {1.75, 1.0f, 4}}));
    EXPECT_EQ(NowBest::moments(two, 1, 0, 0.4, 0.7), (std::vector<NowBest::Moment>{{2.0, 1.0f, 4}}));
    // A peak below the floor is no moment; the ends of the burst can be peaks.
    EXPECT_EQ(NowBest::moments(burst({1, 6, 1, 10, 1}, 1)), (std::vector<NowBest::Moment>{{3, 1.0f, 3}}));
    EXPECT_EQ(NowBest::moments(burst({10, 1, 1}, 1)), (std::vector<NowBest::Moment>{{0, 1.0f, 0}}));
}

TEST(NowBest, TheBestFrameComesFromTheWindowBeforeTheTime)
{
    EXPECT_EQ(NowBest::best({}, 1, 1), std::nullopt);
    const auto later = std::vector<NowScore>{{1, 5, {}, {}}, {2, 9, {}, {}}};
    EXPECT_EQ(NowBest::best(later, 0.5, 1), 0u); // nothing yet: the first frame

    const auto three = burst({9, 1, 1}, 1);      // at 0, 1 and 2 s
    EXPECT_EQ(NowBest::best(three, 5, 1), 2u);   // the window is empty: the latest before
    EXPECT_EQ(NowBest::best(three, 2, 2), 0u);   // a frame at exactly t − w is in it
    EXPECT_EQ(NowBest::best(three, 2, 1.9), 1u); // equal values: the earlier
    const auto rising = burst({1, 2, 10}, 1);
    EXPECT_EQ(NowBest::best(rising, 1.5, 5), 1u); // a sharper frame after the time does not count
    // Sharpness is weighed against the sharpest frame of all, so a face can win inside the window.
    const std::vector<NowScore> faces{{0, 4, {}, {}}, {1, 3, 0.9, {}}, {2, 40, {}, {}}};
    EXPECT_EQ(NowBest::best(faces, 1, 1), 1u);
}

} // namespace
} // namespace plivok
