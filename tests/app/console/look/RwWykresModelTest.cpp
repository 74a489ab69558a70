#include "app/console/look/charts/RwWykresModel.h"

#include <QPointF>

#include <gtest/gtest.h>

namespace plivok {
namespace {

QVariantList row(QVariant t, QVariant v)
{
    return {t, v};
}

TEST(RwWykresModel, PlacesTheLinesAreasAndThresholdInThePlot)
{
    RwWykresModel model;
    model.setPlotWidth(200);
    model.setPlotHeight(108);
    // Values up to 20 and a threshold of 50: the axis runs to 54, so 50 lies 8 from the top.
    model.setTeraz(
        QVariantList{row(0, 10), row(50, 20), row(100, QVariant::fromValue(nullptr)), row(150, 5), row(200, 0)});
    model.setProg(50);
    ASSERT_EQ(model.lines().size(), 2);
    const auto first = model.lines()[0].toMap()[QStringLiteral("points")].toList();
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].toPointF(), QPointF(0, 88));
    EXPECT_EQ(first[1].toPointF(), QPointF(50, 68));
    EXPECT_DOUBLE_EQ(model.progY().toDouble(), 8);

    // Each area is the segment's line closed along the zero line.
    const auto area = model.areas()[1].toMap()[QStringLiteral("points")].toList();
    const QList<QPointF> expected = {{150, 98}, {200, 108}, {200, 108}, {150, 108}, {150, 98}};
    ASSERT_EQ(area.size(), expected.size());
    for (qsizetype i = 0; i < area.size(); ++i)
        EXPECT_EQ(area[i].toPointF(), expected[i]) << i;

    // Value marks at 0, 20 and 40, labelled by the chart numbers unless the screen gives its own format.
    const auto ticks = model.valueTicks();
    ASSERT_EQ(ticks.size(), 3);
    EXPECT_DOUBLE_EQ(ticks[1].toMap()[QStringLiteral("at")].toDouble(), 108 - 40);
    EXPECT_EQ(ticks[2].toMap()[QStringLiteral("label")].toString(), "40");
}

TEST(RwWykresModel, WorksOutItsGeometryOnceAllItsFirstValuesAreIn)
{
    RwWykresModel model;
    int changes = 0;
    QObject::connect(&model, &RwWykresModel::changed, [&changes] { ++changes; });
    model.classBegin();
    model.setPlotWidth(200);
    model.setPlotHeight(108);
    model.setTeraz(QVariantList{row(0, 10), row(100, 20)});
    model.setProg(5);
    EXPECT_EQ(changes, 0);
    model.componentComplete();
    EXPECT_EQ(changes, 1);
    // Values up to 20: the axis runs to 21.6, so 10 lies at 58 of 108 and 20 at 8.
    ASSERT_EQ(model.lines().size(), 1);
    const auto points = model.lines()[0].toMap()[QStringLiteral("points")].toList();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0].toPointF(), QPointF(0, 58));
    EXPECT_EQ(points[1].toPointF(), QPointF(200, 8));
    // Once made, each change counts at once.
    model.setProg(54);
    EXPECT_NEAR(model.progY().toDouble(), 8, 1e-9);
}

TEST(RwWykresModel, TakesTheServersRowsAsTheyAre)
{
    RwWykresModel model;
    model.setPlotWidth(200);
    model.setPlotHeight(108);
    // The same rows as above, held as the server sent them: the gap still breaks the line.
    const RwPunkty rows = {{0, 10}, {50, 20}, {100, std::nullopt}, {150, 5}, {200, 0}};
    model.setTeraz(rwRowsVariant(rows));
    model.setCienie(QVariantList{rwRowsVariant({{0, 1}, {200, 2}})});
    ASSERT_EQ(model.lines().size(), 3);
    const auto current = model.lines()[1].toMap()[QStringLiteral("points")].toList();
    ASSERT_EQ(current.size(), 2);
    EXPECT_EQ(current[1].toPointF(), QPointF(50, 8));
    // Where a list is asked for, they read as one.
    EXPECT_EQ(rwRowsVariant(rows).toList().size(), 5);
}

TEST(RwWykresModel, TheAxisLabelsFollowTheValuesButNotThePlotsSize)
{
    RwWykresModel model;
    model.setPlotHeight(100);
    int changes = 0;
    QObject::connect(&model, &RwWykresModel::valueLabelsChanged, [&] { ++changes; });
    model.setTeraz(QVariantList{row(0, 10), row(60, 20)});
    EXPECT_EQ(model.valueLabels(), QStringList({"0", "10", "20"})); // an axis up to 21.6 in steps of 10
    EXPECT_EQ(changes, 1);
    // The view sizes the axis from the labels and the plot from what is left: no round trip.
    model.setPlotWidth(300);
    model.setPlotWidth(260);
    EXPECT_EQ(changes, 1);
    model.setProg(50);
    EXPECT_EQ(model.valueLabels(), QStringList({"0", "20", "40"}));
    EXPECT_EQ(changes, 2);
}

TEST(RwWykresModel, DrawsNothingForAnEmptySeries)
{
    RwWykresModel model;
    model.setPlotWidth(200);
    model.setPlotHeight(100);
    model.setTeraz(QVariantList{});
    EXPECT_TRUE(model.lines().isEmpty());
    EXPECT_TRUE(model.areas().isEmpty());
    EXPECT_TRUE(model.timeTicks().isEmpty());
    EXPECT_FALSE(model.progY().isValid());
    ASSERT_EQ(model.valueTicks().size(), 3); // 0, 0.5 and 1 of the empty axis from 0 to 1
}

} // namespace
} // namespace plivok
