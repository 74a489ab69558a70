/*
 * Turns chart rows and settings into plot geometry, axis marks and a sketch to paint. In
 * RwWykresModel a setter stores its input and marks the results outdated; the queued call or the
 * first getter, whichever comes first, then refills all of them in one pass and emits the signals.
 * RwKreskaModel keeps no results and works its polyline out at every read.
 */
#include "app/console/look/charts/RwWykresModel.h"

#include "app/console/look/RwFormat.h"
#include "app/console/look/charts/RwChart.h"
#include "app/console/look/charts/RwRysunek.h"

#include <QDateTime>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

// Rows from QML: the server's own as they are, else anything that is not a list of numbers and nulls
// keeps its length, with the odd cells null, so that the chart skips or breaks exactly as it would for
// the server's own answer.
std::shared_ptr<const RwPunkty> rowsOf(const QVariant& value)
{
    // Tested before `toList`, which would go through the registered converter and build a list for
    // each row. Rows that are gone become an empty set, so callers may dereference the result
    // unchecked.
    if (value.metaType() == QMetaType::fromType<RwRows>()) {
        auto rows = value.value<RwRows>().get();
        return rows ? rows : std::make_shared<const RwPunkty>();
    }
    RwPunkty rows;
    // A row that does not convert to a list stays as a row without cells, so the rows after it
    // keep their positions.
    for (const auto& row : value.toList()) {
        std::vector<std::optional<double>> cells;
        for (const auto& cell : row.toList()) {
            bool ok = false;
            // `ok` stays false for a null cell and for one that is no number, so [5, "x"] becomes
            // {5, nullopt}.
            const double number = cell.isNull() ? 0 : cell.toDouble(&ok);
            cells.push_back(ok ? std::optional{number} : std::nullopt);
        }
        rows.push_back(std::move(cells));
    }
    return std::make_shared<const RwPunkty>(std::move(rows));
}

QPolygonF pointsIn(const RwPlot& plot, const std::vector<QPointF>& data)
{
    QPolygonF points;
    points.reserve(qsizetype(data.size()));
    for (const auto& point : data)
        points.append(plot.at(point));
    return points;
}

QVariantList variantsOf(const QPolygonF& points)
{
    QVariantList list;
    list.reserve(points.size());
    for (const auto& point : points)
        list.append(point);
    return list;
}

} // namespace

void RwKreskaModel::setPunkty(const QVariant& value)
{
    // Locked before it is stored: the rows then live on here after the screen has let go of its
    // own, and `polyline` can read them at any later time.
    auto kept = rwRowsKeptBy(value);
    if (kept == punkty_)
        return;
    punkty_ = std::move(kept);
    emit changed();
}

void RwWykresModel::setFormat(const QJSValue& value)
{
    // Stored without a comparison, unlike in `set`: assigning the same function again also
    // notifies and asks for a rebuild.
    format_ = value;
    emit inputChanged();
    later();
}

void RwWykresModel::later()
{
    // Nothing is marked while QML sets the first values, because componentComplete rebuilds in any
    // case. A getter read before that returns the still empty results.
    if (building_)
        return;
    // Two flags, because a getter may settle the change before the queued call arrives. That call
    // then finds nothing dirty, and changes made in the meantime share it.
    dirty_ = true;
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before settling, so that an input changed by a handler of `changed` queues a
            // call of its own instead of waiting for one that has already run.
            scheduled_ = false;
            settle();
        },
        Qt::QueuedConnection);
}

// Each getter of a result calls this first, so a read straight after a change sees the new
// geometry. The signals of the rebuild may therefore be emitted from inside a read.
void RwWykresModel::settle()
{
    if (dirty_)
        rebuild();
}

QVariantList RwWykresModel::lines()
{
    settle();
    QVariantList list;
    for (const auto& line : lines_)
        list.append(QVariantMap{{QStringLiteral("points"), variantsOf(line.points)},
                                {QStringLiteral("warstwa"), line.warstwa},
                                {QStringLiteral("opacity"), RwChart::opacity(line.warstwa)}});
    return list;
}

QVariantList RwWykresModel::areas()
{
    settle();
    QVariantList list;
    for (const auto& area : areas_)
        list.append(QVariantMap{{QStringLiteral("points"), variantsOf(area)}});
    return list;
}

QVariant RwWykresModel::progY()
{
    settle();
    return progY_;
}

QVariantList RwWykresModel::timeTicks()
{
    settle();
    return timeTicks_;
}

QVariantList RwWykresModel::valueTicks()
{
    settle();
    return valueTicks_;
}

QStringList RwWykresModel::valueLabels()
{
    settle();
    return valueLabels_;
}

QVariant RwWykresModel::szkic()
{
    settle();
    return szkic_;
}

QString RwWykresModel::valueLabel(double value)
{
    // No format, one that is not a function, or a call that returns an error all fall back to
    // `rwAutoNumber`.
    if (format_.isCallable()) {
        const QJSValue text = format_.call({QJSValue(value)});
        if (!text.isError())
            return text.toString();
    }
    return rwAutoNumber(value);
}

void RwWykresModel::rebuild()
{
    // Cleared before the work: the signals at the end make bindings read the getters, which settle
    // again and must find nothing to do.
    dirty_ = false;
    std::vector<RwPunkty> cienie;
    for (const auto& layer : cienie_.toList())
        cienie.push_back(*rowsOf(layer));
    const auto prog = prog_.isValid() && !prog_.isNull() ? std::optional{prog_.toDouble()} : std::nullopt;
    const RwChart chart{*rowsOf(teraz_), cienie, prog};
    const auto span = chart.timeSpan();
    const RwPlot plot{.width = plotWidth_,
                      .height = plotHeight_,
                      .from = span ? span->first : 0,
                      .to = span ? span->second : 0,
                      .top = chart.top()};

    lines_.clear();
    areas_.clear();
    for (const auto& line : chart.lines()) {
        lines_.push_back({.warstwa = line.warstwa, .points = pointsIn(plot, line.points)});
        if (line.warstwa != 0)
            continue;
        // The line, then down to zero under its last point, back under its first and up to the
        // start. With zero at y = 100, the line (0,10), (50,20) gains (50,100), (0,100) and
        // (0,10). `front` and `back` need a line with at least one point.
        QPolygonF polygon = lines_.back().points;
        polygon.append(QPointF(plot.x(line.points.back().x()), plot.y(0)));
        polygon.append(QPointF(plot.x(line.points.front().x()), plot.y(0)));
        polygon.append(polygon.front());
        areas_.push_back(std::move(polygon));
    }
    // An infinite or NaN threshold has no height in the plot, so it gets no line.
    progY_ = prog && std::isfinite(*prog) ? QVariant(plot.y(*prog)) : QVariant();

    // Earlier periods lowest, then the area, then the current line, and the threshold on top.
    std::vector<RwZnak> marks;
    const auto lineMark = [this](const Line& line) {
        const bool current = line.warstwa == 0;
        return RwZnak{.points = line.points,
                      .filled = false,
                      .width = current ? 2 : 1.5,
                      .colour = tusz_,
                      .opacity = RwChart::opacity(line.warstwa),
                      .cap = Qt::RoundCap,
                      .join = Qt::RoundJoin,
                      .dash = {}};
    };
    for (const auto& line : lines_)
        if (line.warstwa != 0)
            marks.push_back(lineMark(line));
    if (pole_) {
        for (const auto& area : areas_) {
            QColor faint = tusz_;
            // Replaces the alpha of `tusz_` instead of scaling it. Painting multiplies it by the
            // mark's opacity, which is why that stays 1 here.
            faint.setAlphaF(0.035F);
            marks.push_back({.points = area,
                             .filled = true,
                             .width = 0,
                             .colour = faint,
                             .opacity = 1,
                             .cap = Qt::FlatCap,
                             .join = Qt::MiterJoin,
                             .dash = {}});
        }
    }
    for (const auto& line : lines_)
        if (line.warstwa == 0)
            marks.push_back(lineMark(line));
    if (progY_.isValid()) {
        const double at = progY_.toDouble();
        // Dashes are counted in line widths: 4 points on and 3 off.
        marks.push_back({.points = QPolygonF({QPointF(0, at), QPointF(plotWidth_, at)}),
                         .filled = false,
                         .width = 1.5,
                         .colour = alarm_,
                         .opacity = 1,
                         .cap = Qt::FlatCap,
                         .join = Qt::MiterJoin,
                         .dash = {4 / 1.5, 3 / 1.5}});
    }
    // Sketches are equal only when they share their list, so each rebuild gives RwRysunek a new
    // one to draw, even if the marks came out the same.
    szkic_ = RwSzkic(std::move(marks)).variant();

    timeTicks_.clear();
    if (span) {
        const auto offset = [](double at) {
            // The clamp keeps very large times within what the cast to qint64 can represent.
            return QDateTime::fromSecsSinceEpoch(qint64(std::clamp(at, -1e12, 1e12))).offsetFromUtc();
        };
        // About four marks, fewer where their labels would not fit side by side.
        const int desired = std::clamp(int(plotWidth_ / 80), 1, 4);
        // A plot 250 points wide asks for int(250 / 80) = 3 marks, one of 60 for 1, and one of
        // 1000 for 4 instead of 12.
        for (const double at : rwTimeTicks(span->first, span->second, desired, offset))
            timeTicks_.append(QVariantMap{{QStringLiteral("at"), plot.x(at)},
                                          {QStringLiteral("label"), dni_ ? rwDayMonth(at) : rwTime(at)}});
    }
    valueTicks_.clear();
    QStringList labels;
    for (const double value : rwValueTicks(chart.top(), 3)) {
        labels.append(valueLabel(value));
        valueTicks_.append(
            QVariantMap{{QStringLiteral("at"), plot.y(value)}, {QStringLiteral("label"), labels.back()}});
    }
    // All results but `valueLabels_` are in place here. The labels follow under their own signal,
    // and only when a text differs, so a mere resize does not announce them.
    emit changed();
    if (labels != valueLabels_) {
        valueLabels_ = labels;
        emit valueLabelsChanged();
    }
}

QVariantList RwKreskaModel::points() const
{
    return variantsOf(polyline());
}

QVariant RwKreskaModel::szkic() const
{
    const auto line = polyline();
    // A sketch without marks, not one mark without points: `isEmpty` counts marks, and RwRysunek
    // clears its picture only for an empty sketch. Empty sketches made this way also compare
    // equal.
    if (line.isEmpty())
        return RwSzkic().variant();
    return RwSzkic({{.points = line,
                     .filled = false,
                     .width = 1.3,
                     .colour = tusz_,
                     .opacity = 1,
                     .cap = Qt::FlatCap,
                     .join = Qt::MiterJoin,
                     .dash = {}}})
        .variant();
}

QPolygonF RwKreskaModel::polyline() const
{
    const auto data = rwSparkPoints(*rowsOf(punkty_));
    double from = 0;
    double to = 0;
    if (!data.empty()) {
        // Starts from the first point, since starting from 0 would stretch the span back to time
        // 0. The loop then looks at every point, so the rows need not be in time order: 30, 10, 20
        // gives 10 to 30. Without points the span stays 0 to 0.
        from = data.front().x();
        to = data.front().x();
        for (const auto& point : data) {
            from = std::min(from, point.x());
            to = std::max(to, point.x());
        }
    }
    return pointsIn(RwPlot{.width = plotWidth_, .height = plotHeight_, .from = from, .to = to, .top = rwSparkTop(data)},
                    data);
}

} // namespace plivok
