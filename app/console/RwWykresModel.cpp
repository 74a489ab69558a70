/*
 * Turns rows of numbers into what a chart view draws: lines, filled areas, one optional level and
 * labelled ticks, all in plot coordinates. The main model recomputes everything in rebuild() and
 * keeps the result in its fields until the next input, then signals the change. The small model at
 * the end keeps nothing and works its points out at each read. Both read their rows through
 * rowsOf(), which takes either the shared rows made by rwRowsVariant() or a plain list from QML.
 */
#include "app/console/RwWykresModel.h"

#include "app/console/RwChart.h"
#include "app/console/RwFormat.h"

#include <QDateTime>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

// The converter behind rwRowsVariant(): an empty cell becomes an invalid variant, which rowsOf()
// reads back as an empty cell.
QVariantList listOf(const RwRows& held)
{
    QVariantList list;
    if (!held.rows)
        return list;
    list.reserve(qsizetype(held.rows->size()));
    for (const auto& row : *held.rows) {
        QVariantList cells;
        for (const auto& cell : row)
            cells.append(cell ? QVariant(*cell) : QVariant());
        list.append(QVariant(cells));
    }
    return list;
}

// Rows from QML: the server's own as they are, else anything that is not a list of numbers and nulls
// keeps its length, with the odd cells null, so that the chart skips or breaks exactly as it would for
// the server's own answer.
RwPunkty rowsOf(const QVariant& value)
{
    // Checked before toList(), which would go through the converter and box each cell only to
    // unbox it again.
    if (value.metaType() == QMetaType::fromType<RwRows>()) {
        const auto held = value.value<RwRows>();
        return held.rows ? *held.rows : RwPunkty{};
    }
    RwPunkty rows;
    for (const auto& row : value.toList()) {
        std::vector<std::optional<double>> cells;
        for (const auto& cell : row.toList()) {
            bool ok = false;
            // A null leaves `ok` false, so a row of 5, null and "x" becomes 5 and two empty cells,
            // still three long.
            const double number = cell.isNull() ? 0 : cell.toDouble(&ok);
            cells.push_back(ok ? std::optional{number} : std::nullopt);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

QVariantList pointsIn(const RwPlot& plot, const std::vector<QPointF>& data)
{
    QVariantList points;
    for (const auto& point : data)
        points.append(plot.at(point));
    return points;
}

} // namespace

QVariant rwRowsVariant(RwPunkty rows)
{
    // A converter may be registered only once per pair of types, so a static does it, before the
    // first variant is handed out.
    static const bool readable = QMetaType::registerConverter<RwRows, QVariantList>(listOf);
    (void)readable;
    return QVariant::fromValue(RwRows{std::make_shared<const RwPunkty>(std::move(rows))});
}

void RwWykresModel::setFormat(const QJSValue& value)
{
    format_ = value;
    emit inputChanged();
    // While `building_` is set, the value is only stored and announced; nothing is recomputed
    // here.
    if (!building_)
        rebuild();
}

QString RwWykresModel::valueLabel(double value)
{
    // A formatter that is missing or throws falls back to rwAutoNumber(), so a tick still gets a
    // label.
    if (format_.isCallable()) {
        const QJSValue text = format_.call({QJSValue(value)});
        if (!text.isError())
            return text.toString();
    }
    return rwAutoNumber(value);
}

void RwWykresModel::rebuild()
{
    std::vector<RwPunkty> cienie;
    for (const auto& layer : cienie_.toList())
        cienie.push_back(rowsOf(layer));
    const auto prog = prog_.isValid() && !prog_.isNull() ? std::optional{prog_.toDouble()} : std::nullopt;
    const RwChart chart{rowsOf(teraz_), cienie, prog};
    const auto span = chart.timeSpan();
    const RwPlot plot{.width = plotWidth_,
                      .height = plotHeight_,
                      .from = span ? span->first : 0,
                      .to = span ? span->second : 0,
                      .top = chart.top()};

    lines_.clear();
    areas_.clear();
    for (const auto& line : chart.lines()) {
        lines_.append(QVariantMap{{QStringLiteral("points"), pointsIn(plot, line.points)},
                                  {QStringLiteral("warstwa"), line.warstwa},
                                  {QStringLiteral("opacity"), RwChart::opacity(line.warstwa)}});
        // Only layer 0 gets a filled area; the other layers stay bare lines.
        if (line.warstwa != 0)
            continue;
        // The outline follows the line, drops to zero under its last point, runs back under its
        // first and closes there. The line must have at least one point for back() and front().
        QVariantList polygon = pointsIn(plot, line.points);
        polygon.append(QPointF(plot.x(line.points.back().x()), plot.y(0)));
        polygon.append(QPointF(plot.x(line.points.front().x()), plot.y(0)));
        polygon.append(polygon.front());
        areas_.append(QVariantMap{{QStringLiteral("points"), polygon}});
    }
    // An invalid variant stands for no level, also when the given one is infinite or not a number.
    progY_ = prog && std::isfinite(*prog) ? QVariant(plot.y(*prog)) : QVariant();

    timeTicks_.clear();
    if (span) {
        // The clamp keeps the conversion to whole seconds in range. The offset at the span's start
        // serves all the marks.
        const int offset = QDateTime::fromSecsSinceEpoch(qint64(std::clamp(span->first, -1e12, 1e12))).offsetFromUtc();
        // About four marks, fewer where their labels would not fit side by side.
        const int desired = std::clamp(int(plotWidth_ / 80), 1, 4);
        // A plot 200 wide asks for 2 marks, one under 160 for 1, and one of 320 or more for 4.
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
    emit changed();
    // Signalled apart from `changed`, so that a refresh which leaves the label texts alone does
    // not stir whatever depends on them.
    if (labels != valueLabels_) {
        valueLabels_ = labels;
        emit valueLabelsChanged();
    }
}

QVariantList RwKreskaModel::points() const
{
    const auto data = rwSparkPoints(rowsOf(punkty_));
    double from = 0;
    double to = 0;
    // The range is searched for, not read off the ends, so the points need not be in order. No
    // points leave it at 0 to 0 and give an empty list.
    if (!data.empty()) {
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
