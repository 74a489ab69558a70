#include "app/console/look/charts/RwRysunek.h"
#include "app/console/look/charts/RwWykresModel.h"

#include <QPainter>

#include <algorithm>

#include <gtest/gtest.h>

namespace plivok {
namespace {

RwSzkic sketchOf(RwWykresModel& model)
{
    return RwSzkic::of(model.szkic());
}

TEST(RwSzkic, DrawsEarlierPeriodsThenTheAreaThenTheCurrentLineThenTheThreshold)
{
    RwWykresModel model;
    model.setPlotWidth(200);
    model.setPlotHeight(108);
    model.setTusz(QColor(10, 20, 30));
    model.setAlarm(QColor(200, 0, 0));
    // A gap breaks the current line in two, each with an area of its own.
    model.setTeraz(rwRowsVariant({{0, 10}, {50, 20}, {100, std::nullopt}, {150, 5}, {200, 0}}));
    model.setCienie(QVariantList{rwRowsVariant({{0, 1}, {200, 2}}), rwRowsVariant({{0, 3}, {200, 4}})});
    model.setProg(50);
    model.setPole(true);

    const auto marks = sketchOf(model).marks();
    ASSERT_EQ(marks.size(), 7U);
    struct Expected {
        bool filled;
        double width;
        double opacity;
        Qt::PenCapStyle cap;
    };
    const Expected expected[] = {{false, 1.5, 0.34, Qt::RoundCap}, {false, 1.5, 0.15, Qt::RoundCap},
                                 {true, 0, 1, Qt::FlatCap},        {true, 0, 1, Qt::FlatCap},
                                 {false, 2, 1, Qt::RoundCap},      {false, 2, 1, Qt::RoundCap},
                                 {false, 1.5, 1, Qt::FlatCap}};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].filled, expected[i].filled) << i;
        EXPECT_DOUBLE_EQ(marks[i].width, expected[i].width) << i;
        EXPECT_DOUBLE_EQ(marks[i].opacity, expected[i].opacity) << i;
        EXPECT_EQ(marks[i].cap, expected[i].cap) << i;
    }
    // The lines in ink, the area faintly, the threshold dashed across the plot in the alarm colour.
    EXPECT_EQ(marks[0].colour, QColor(10, 20, 30));
    EXPECT_EQ(marks[0].join, Qt::RoundJoin);
    EXPECT_NEAR(marks[2].colour.alphaF(), 0.035, 0.002);
    EXPECT_EQ(marks[2].colour.rgb(), QColor(10, 20, 30).rgb());
    EXPECT_EQ(marks[4].points, QPolygonF({QPointF(0, 88), QPointF(50, 68)}));
    EXPECT_EQ(marks[6].colour, QColor(200, 0, 0));
    EXPECT_EQ(marks[6].points, QPolygonF({QPointF(0, 8), QPointF(200, 8)}));
    EXPECT_EQ(marks[6].dash, QList<qreal>({4 / 1.5, 3 / 1.5}));

    // Without the area, and without a threshold, those marks are not there.
    model.setPole(false);
    model.setProg(QVariant());
    const auto plain = sketchOf(model).marks();
    ASSERT_EQ(plain.size(), 4U);
    EXPECT_TRUE(std::ranges::none_of(plain, [](const RwZnak& mark) { return mark.filled || !mark.dash.isEmpty(); }));
}

TEST(RwSzkic, IsTheSameSketchUntilAnInputChanges)
{
    RwWykresModel model;
    model.setPlotWidth(100);
    model.setPlotHeight(50);
    model.setTeraz(rwRowsVariant({{0, 1}, {10, 2}}));
    const auto first = sketchOf(model);
    EXPECT_EQ(sketchOf(model), first);
    model.setPlotWidth(120);
    EXPECT_FALSE(sketchOf(model) == first);
    const auto end = sketchOf(model).marks().front().points.back();
    EXPECT_DOUBLE_EQ(end.x(), 120);
    EXPECT_NEAR(end.y(), 50 - 2 / 2.16 * 50, 1e-9);
}

TEST(RwSzkic, TheSparklineIsOneThinLine)
{
    RwKreskaModel model;
    model.setProperty("plotWidth", 90);
    model.setProperty("plotHeight", 22);
    model.setProperty("tusz", QColor(1, 2, 3));
    model.setProperty("punkty", rwRowsVariant({{0, 1}, {5, std::nullopt}, {10, 2}}));
    const auto marks = RwSzkic::of(model.szkic()).marks();
    ASSERT_EQ(marks.size(), 1U);
    EXPECT_DOUBLE_EQ(marks[0].width, 1.3);
    EXPECT_EQ(marks[0].colour, QColor(1, 2, 3));
    EXPECT_EQ(marks[0].points.size(), 2); // the row without a value is passed over
    model.setProperty("punkty", QVariantList{});
    EXPECT_TRUE(RwSzkic::of(model.szkic()).isEmpty());
}

TEST(RwRysunek, DrawsTheSketchAtDevicePixels)
{
    const RwSzkic szkic({{.points = QPolygonF({QPointF(0, 2), QPointF(40, 2), QPointF(40, 8), QPointF(0, 8)}),
                          .filled = true,
                          .colour = QColor(0, 0, 255)},
                         {.points = QPolygonF({QPointF(0, 15), QPointF(40, 15)}),
                          .width = 2,
                          .colour = QColor(255, 0, 0),
                          .opacity = 0.5},
                         {.points = QPolygonF({QPointF(0, 19), QPointF(40, 19)}),
                          .width = 1,
                          .colour = QColor(0, 128, 0),
                          .dash = {4, 3}},
                         {.points = QPolygonF({QPointF(0, 0), QPointF(40, 0)}), .width = 2, .colour = Qt::black}});
    const auto image = RwRysunek::draw(szkic, QSizeF(40, 20.5), 2);
    // Device pixels, with room around the plot for lines along its edges.
    const int m = int(2 * RwRysunek::margin);
    ASSERT_EQ(image.size(), QSize(80 + 2 * m, 41 + 2 * m));
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2);
    const auto at = [&](int x, int y) { return image.pixelColor(m + x, m + y); };
    // The area, filled, and nothing outside the marks.
    EXPECT_EQ(at(40, 10), QColor(0, 0, 255));
    EXPECT_EQ(at(40, 3).alpha(), 0);
    EXPECT_EQ(at(40, 22).alpha(), 0);
    // The line, at its opacity, two points wide: four device pixels.
    EXPECT_GT(at(40, 29).red(), 250);
    EXPECT_NEAR(at(40, 29).alpha(), 128, 2);
    EXPECT_EQ(at(40, 33).alpha(), 0);
    // The dash, 4 points on and 3 off.
    EXPECT_GT(at(4, 38).alpha(), 200);
    EXPECT_EQ(at(11, 38).alpha(), 0);
    EXPECT_GT(at(18, 38).alpha(), 200);
    // A line along the edge is drawn whole, out into the margin.
    EXPECT_GT(image.pixelColor(m + 40, m - 1).alpha(), 0);

    EXPECT_TRUE(RwRysunek::draw(szkic, QSizeF(0, 20), 1).isNull());
}

} // namespace
} // namespace plivok
