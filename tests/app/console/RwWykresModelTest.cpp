#include "app/console/RwWykresModel.h"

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
