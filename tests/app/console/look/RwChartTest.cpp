#include "app/console/look/charts/RwChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plivok {
namespace {

constexpr auto none = std::nullopt;

std::vector<std::vector<QPointF>> polylines(const RwChart& chart)
{
    std::vector<std::vector<QPointF>> lines;
    for (const auto& line : chart.lines())
        lines.push_back(line.points);
    return lines;
}

TEST(RwChart, AMissingValueBreaksTheLineAndOddRowsAreSkipped)
{
    const RwPunkty teraz = {
        {0, 1}, {60, 2}, {120, none}, {none, 9}, {180}, {240, 4, 4}, {300, 5}, {360, 6},
    };
    const RwChart chart{teraz, {}, none};
    const std::vector<RwChartPoint> expected = {
        {"0-0", "0-0", 0, 0, 1},
        {"0-1", "0-0", 0, 60, 2},
        {"0-6", "0-1", 0, 300, 5},
        {"0-7", "0-1", 0, 360, 6},
    };
    EXPECT_EQ(chart.points(), expected);
    const std::vector<std::vector<QPointF>> lines = {{{0, 1}, {60, 2}}, {{300, 5}, {360, 6}}};
    EXPECT_EQ(polylines(chart), lines);
    EXPECT_DOUBLE_EQ(chart.top(), 6 * 1.08);
}

TEST(RwChart, ShadowsLieBehindTheCurrentLineAtTheirOwnTimes)
{
    const RwPunkty teraz = {{1000, 3}, {1060, 4}};
    const std::vector<RwPunkty> cienie = {{{900, 10}}, {{800, 2}, {860, none}, {920, 1}}, {{700, 1}}};
    const RwChart chart{teraz, cienie, none};
    const auto lines = chart.lines();
    ASSERT_EQ(lines.size(), 5u);
    const int layers[] = {1, 2, 2, 3, 0};
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].warstwa, layers[i]) << i;
    EXPECT_EQ(chart.points()[3].seria, "2-0");
    EXPECT_EQ(chart.points()[4].seria, "2-1");
    EXPECT_EQ(chart.timeSpan(), std::pair(700.0, 1060.0));
    EXPECT_DOUBLE_EQ(chart.top(), 10 * 1.08);
    EXPECT_DOUBLE_EQ(RwChart::opacity(0), 1);
    EXPECT_DOUBLE_EQ(RwChart::opacity(1), 0.34);
    EXPECT_DOUBLE_EQ(RwChart::opacity(2), 0.15);
    EXPECT_DOUBLE_EQ(RwChart::opacity(3), 0.15);
}

TEST(RwChart, TheValueAxisMakesRoomForTheThresholdAndNeverCollapses)
{
    const RwPunkty upTo20 = {{0, 5}, {60, 20}};
    const RwPunkty negative = {{0, -5}, {60, -20}};
    const struct {
        const char* what;
        RwPunkty teraz;
        std::optional<double> prog;
        double top;
    } cases[] = {
        {"threshold above every value", upTo20, 50, 54},
        {"threshold below the values", upTo20, 10, 21.6},
        {"empty and no threshold", {}, none, 1},
        {"empty with a threshold", {}, 50, 54},
        {"only negative values", negative, none, 1},
        {"threshold that is no number", upTo20, std::numeric_limits<double>::quiet_NaN(), 21.6},
    };
    for (const auto& row : cases) {
        const RwChart chart{row.teraz, {}, row.prog};
        EXPECT_DOUBLE_EQ(chart.top(), row.top) << row.what;
    }
    const RwChart empty{{}, {}, none};
    EXPECT_TRUE(empty.lines().empty());
    EXPECT_FALSE(empty.timeSpan());

    // 50 of 54 on a plot 108 high lies 100 up from the bottom, so 8 from the top.
    const RwPlot plot{.width = 200, .height = 108, .from = 0, .to = 60, .top = 54};
    EXPECT_DOUBLE_EQ(plot.y(50), 8);
    EXPECT_DOUBLE_EQ(plot.y(0), 108);
    EXPECT_DOUBLE_EQ(plot.x(30), 100);
    // One instant alone stands in the middle.
    EXPECT_DOUBLE_EQ((RwPlot{.width = 200, .height = 10, .from = 5, .to = 5, .top = 1}).x(5), 100);
}

TEST(RwChart, TheSparklineRunsOnOverMissingValues)
{
    const RwPunkty rows = {{0, 1}, {60, none}, {none, 3}, {120}, {180, 0.0005}};
    const std::vector<QPointF> expected = {{0, 1}, {180, 0.0005}};
    EXPECT_EQ(rwSparkPoints(rows), expected);
    EXPECT_DOUBLE_EQ(rwSparkTop(expected), 1.08);
    EXPECT_DOUBLE_EQ(rwSparkTop({{0, 0.0005}, {1, -3}}), 0.00108);
    EXPECT_DOUBLE_EQ(rwSparkTop({}), 0.00108);
}

// A series may hold any double a JSON writer puts out; a rate decayed to the smallest one comes as 5e-324.
// Whatever it holds, the axis ends in a few round marks, and every point lands on the plot.
TEST(RwChart, EveryValueASeriesCanHoldGivesAFewMarks)
{
    constexpr double largest = std::numeric_limits<double>::max();
    const struct {
        double value;
        double top;
        std::vector<double> ticks; // empty where rounding makes them awkward to write: only bounded then
    } values[] = {
        {5e-324, 5e-324, {0}},
        {std::numeric_limits<double>::min(), 1.08 * std::numeric_limits<double>::min(), {}},
        {1e-320, 1.08 * 1e-320, {}},
        {0, 1, {0, 0.5, 1}},
        {-7, 1, {0, 0.5, 1}},
        {std::numeric_limits<double>::quiet_NaN(), 1, {0, 0.5, 1}},
        {std::numeric_limits<double>::infinity(), 1, {0, 0.5, 1}},
        {-std::numeric_limits<double>::infinity(), 1, {0, 0.5, 1}},
        {1e308, 1.08e308, {}},
        {largest, largest, {}},
    };
    for (const auto& row : values) {
        const RwChart chart{{{0, row.value}, {60, 0}}, {{{0, row.value}}}, row.value};
        EXPECT_DOUBLE_EQ(chart.top(), row.top) << row.value;
        const auto ticks = rwValueTicks(chart.top(), 3);
        if (!row.ticks.empty())
            EXPECT_EQ(ticks, row.ticks) << row.value;
        ASSERT_FALSE(ticks.empty()) << row.value;
        EXPECT_LE(ticks.size(), 6u) << row.value;
        EXPECT_EQ(ticks.front(), 0) << row.value;
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            EXPECT_GT(ticks[i], ticks[i - 1]) << row.value;
            EXPECT_LE(ticks[i], chart.top() * (1 + 1e-9)) << row.value;
        }
        const RwPlot plot{.width = 100, .height = 50, .from = 0, .to = 60, .top = chart.top()};
        for (const auto& line : chart.lines())
            for (const auto& point : line.points)
                EXPECT_TRUE(std::isfinite(plot.y(point.y()))) << row.value;
        const auto spark = rwSparkPoints({{0, row.value}});
        EXPECT_TRUE(std::isfinite(rwSparkTop(spark)) && rwSparkTop(spark) > 0) << row.value;
    }
    for (const double top :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(rwValueTicks(top, 3).empty()) << top;
}

TEST(RwChart, AxisMarksFallOnRoundValues)
{
    const struct {
        double top;
        std::vector<double> ticks;
    } values[] = {
        {54, {0, 20, 40}}, {1, {0, 0.5, 1}}, {1.08, {0, 0.5, 1}}, {10'800, {0, 5000, 10'000}}, {0, {}},
    };
    for (const auto& row : values)
        EXPECT_EQ(rwValueTicks(row.top, 3), row.ticks) << row.top;

    // A day from 1767000000 (09:20 UTC): six-hourly marks at 12:00, 18:00, 00:00 and 06:00.
    const auto utc = [](double) { return 0; };
    const std::vector<double> day = {1'767'009'600, 1'767'031'200, 1'767'052'800, 1'767'074'400};
    EXPECT_EQ(rwTimeTicks(1'767'000'000, 1'767'086'400, 4, utc), day);
    // An hour at UTC+1 (09:20 to 10:20 local 10:20 to 11:20): quarter hours of the local clock.
    const std::vector<double> hour = {1'767'000'600, 1'767'001'500, 1'767'002'400, 1'767'003'300};
    EXPECT_EQ(rwTimeTicks(1'767'000'000, 1'767'003'600, 4, [](double) { return 3600; }), hour);
    // Twenty-nine days from 29 December 2025, 00:00 UTC: weekly marks from Thursday 1 January on, four of
    // them, not two a fortnight apart.
    const std::vector<double> month = {1'767'225'600, 1'767'830'400, 1'768'435'200, 1'769'040'000};
    EXPECT_EQ(rwTimeTicks(1'766'966'400, 1'766'966'400 + 29 * 86'400, 4, utc), month);
    EXPECT_TRUE(rwTimeTicks(5, 5, 4, utc).empty());

    // Twenty-nine days from 10 October 2026 in Warsaw, whose clock goes back from UTC+2 to UTC+1 on
    // 25 October at 01:00 UTC: the weekly marks stay at local midnight, 22:00 UTC before and 23:00 after,
    // so that none is labelled with the day before.
    const auto warsaw = [](double at) { return at < 1'792'890'000 ? 7200 : 3600; };
    const std::vector<double> autumn = {1'792'015'200, 1'792'620'000, 1'793'228'400, 1'793'833'200};
    EXPECT_EQ(rwTimeTicks(1'791'590'400, 1'791'590'400 + 29 * 86'400, 4, warsaw), autumn);
    // A day from 23:00 on 28 March 2026 in Warsaw, whose clock goes forward to UTC+2 on 29 March at 01:00
    // UTC: six-hourly marks at 00, 06, 12 and 18 o'clock of the local clock and at the next midnight.
    const auto spring = [](double at) { return at < 1'774'746'000 ? 3600 : 7200; };
    const std::vector<double> quarters = {1'774'738'800, 1'774'756'800, 1'774'778'400, 1'774'800'000, 1'774'821'600};
    EXPECT_EQ(rwTimeTicks(1'774'735'200, 1'774'735'200 + 86'400, 4, spring), quarters);
    // Quarter hours over the hour in which Warsaw's clock goes back stay a quarter of an hour apart (2:30,
    // 2:45, 2:00, 2:15, 2:30); over the hour in which it goes forward, 2:00 to 2:45 never come.
    const auto autumnQuarters = [&] {
        std::vector<double> every;
        for (double at = 1'792'888'200; at <= 1'792'888'200 + 3600; at += 900)
            every.push_back(at);
        return every;
    }();
    EXPECT_EQ(rwTimeTicks(1'792'888'200, 1'792'888'200 + 3600, 4, warsaw), autumnQuarters);
    const std::vector<double> springQuarters = {1'774'744'200, 1'774'745'100, 1'774'746'000, 1'774'746'900,
                                                1'774'747'800};
    EXPECT_EQ(rwTimeTicks(1'774'744'200, 1'774'744'200 + 3600, 4, spring), springQuarters);
    // Spans no clock can count give no marks, and end.
    EXPECT_TRUE(rwTimeTicks(-1e308, 1e308, 4, utc).empty());
    EXPECT_LE(rwTimeTicks(1e22, 1e22 + 1e7, 4, utc).size(), 1000u);
}

} // namespace
} // namespace plivok
