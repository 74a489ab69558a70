#pragma once

#include "kit/console/RwSeria.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plivok {

/// One plotted point of a period chart.
struct RwChartPoint {
    /// Layer, "-", the row's position in its layer (skipped rows counted): unique within one chart.
    QString id;
    /// Layer, "-", segment: the points of one series form one polyline.
    QString seria;
    /// 0 for the current period, k for the k-th earlier one.
    int warstwa = 0;
    double t = 0;
    double v = 0;

    friend bool operator==(const RwChartPoint&, const RwChartPoint&) = default;
};

/// The points of one polyline, in the chart's own order (earlier periods first, then the current one).
struct RwChartLine {
    int warstwa = 0;
    std::vector<QPointF> points; // (time, value)
};

/// A mark on an axis: where it stands in data units.
struct RwTick {
    double at = 0;
    friend bool operator==(const RwTick&, const RwTick&) = default;
};

/// What a period chart draws, worked out from the server's rows without drawing anything. Rows that are
/// not a pair, or have no time, are skipped; a row without a value breaks its line there.
class RwChart {
public:
    RwChart(const RwPunkty& teraz, const std::vector<RwPunkty>& cienie, std::optional<double> prog);

    [[nodiscard]] const std::vector<RwChartPoint>& points() const { return points_; }
    /// Every series as a polyline, grouped by `seria` in the order of first appearance.
    [[nodiscard]] std::vector<RwChartLine> lines() const;
    /// The value axis runs from 0 to this: room above the largest value and the threshold.
    [[nodiscard]] double top() const { return top_; }
    /// The time axis covers every layer's points; nothing when there are none.
    [[nodiscard]] std::optional<std::pair<double, double>> timeSpan() const;
    [[nodiscard]] const std::optional<double>& prog() const { return prog_; }

    /// How strongly a layer's line is drawn: the current one fully, the first earlier one more than the rest.
    static double opacity(int warstwa);

private:
    std::vector<RwChartPoint> points_;
    std::optional<double> prog_;
    double top_ = 1;
};

/// The sparkline's points: rows with both time and value, in order; anything else is passed over without
/// breaking the line.
std::vector<QPointF> rwSparkPoints(const RwPunkty& rows);
/// The sparkline's value axis runs from 0 to this.
double rwSparkTop(const std::vector<QPointF>& points);

/// About `desired` round values from 0 up to `top` (steps of 1, 2 or 5 times a power of ten).
std::vector<double> rwValueTicks(double top, int desired);
/// About `desired` round instants within [from, to], on whole minutes, hours or days of the local clock,
/// which at an instant is `utcOffsetAt(instant)` seconds east of UTC: the marks follow the clock across
/// its changes.
std::vector<double> rwTimeTicks(double from, double to, int desired, const std::function<int(double)>& utcOffsetAt);

/// Maps data to the points of a plot `width` × `height`, y downwards, values from 0 to `top`.
struct RwPlot {
    double width = 0;
    double height = 0;
    double from = 0;
    double to = 0;
    double top = 1;

    [[nodiscard]] double x(double t) const;
    [[nodiscard]] double y(double v) const;
    [[nodiscard]] QPointF at(QPointF point) const { return {x(point.x()), y(point.y())}; }
};

} // namespace plivok
