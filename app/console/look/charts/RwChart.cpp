#include "app/console/look/charts/RwChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace plivok {

namespace {

// The axis runs a little above the largest value; near the largest double that margin would overflow.
double finiteTop(double largest)
{
    return std::min(1.08 * largest, std::numeric_limits<double>::max());
}

} // namespace

RwChart::RwChart(const RwPunkty& teraz, const std::vector<RwPunkty>& cienie, std::optional<double> prog) : prog_(prog)
{
    std::vector<const RwPunkty*> layers{&teraz};
    for (const auto& shadow : cienie)
        layers.push_back(&shadow);
    // A thousand points a line: the names are written straight into their strings, and the points of one
    // segment share one name.
    const auto name = [](const QString& prefix, std::size_t number) {
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
        QString text;
        text.reserve(prefix.size() + (end - digits));
        text.append(prefix).append(QLatin1StringView(digits, end));
        return text;
    };
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        int segment = 0;
        const QString prefix = QString::number(layer) + u'-';
        QString seria;
        const auto& rows = *layers[layer];
        points_.reserve(points_.size() + rows.size());
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const auto& cells = rows[row];
            if (cells.size() != 2 || !cells[0])
                continue;
            if (!cells[1]) {
                ++segment;
                seria.clear();
                continue;
            }
            if (seria.isEmpty())
                seria = name(prefix, std::size_t(segment));
            points_.push_back(
                {.id = name(prefix, row), .seria = seria, .warstwa = int(layer), .t = *cells[0], .v = *cells[1]});
        }
    }
    double largest = 0;
    bool any = false;
    for (const auto& point : points_) {
        if (std::isfinite(point.v)) {
            largest = any ? std::max(largest, point.v) : point.v;
            any = true;
        }
    }
    double q = std::max(largest, prog_ && std::isfinite(*prog_) ? *prog_ : 0.0);
    top_ = q > 0 ? finiteTop(q) : 1;
}

std::vector<RwChartLine> RwChart::lines() const
{
    std::vector<RwChartLine> lines;
    std::vector<QString> names;
    // The points of a series come one after another, so the last one's line is looked at first.
    std::size_t last = 0;
    for (const auto& point : points_) {
        if (!std::isfinite(point.t) || !std::isfinite(point.v))
            continue;
        if (names.empty() || names[last] != point.seria) {
            const auto found = std::find(names.begin(), names.end(), point.seria);
            if (found == names.end()) {
                names.push_back(point.seria);
                lines.push_back({.warstwa = point.warstwa, .points = {}});
                last = names.size() - 1;
            } else {
                last = std::size_t(found - names.begin());
            }
        }
        lines[last].points.emplace_back(point.t, point.v);
    }
    // Earlier periods lie beneath the current one.
    std::vector<RwChartLine> ordered;
    for (const bool current : {false, true}) {
        for (auto& line : lines) {
            if ((line.warstwa == 0) == current)
                ordered.push_back(std::move(line));
        }
    }
    return ordered;
}

std::optional<std::pair<double, double>> RwChart::timeSpan() const
{
    std::optional<std::pair<double, double>> span;
    for (const auto& point : points_) {
        if (!std::isfinite(point.t))
            continue;
        if (!span)
            span = std::pair{point.t, point.t};
        span->first = std::min(span->first, point.t);
        span->second = std::max(span->second, point.t);
    }
    return span;
}

double RwChart::opacity(int warstwa)
{
    return warstwa == 0 ? 1.0 : warstwa == 1 ? 0.34 : 0.15;
}

std::vector<QPointF> rwSparkPoints(const RwPunkty& rows)
{
    std::vector<QPointF> points;
    for (const auto& cells : rows) {
        if (cells.size() == 2 && cells[0] && cells[1] && std::isfinite(*cells[0]) && std::isfinite(*cells[1]))
            points.emplace_back(*cells[0], *cells[1]);
    }
    return points;
}

double rwSparkTop(const std::vector<QPointF>& points)
{
    double largest = 0.001;
    for (const auto& point : points)
        largest = std::max(largest, point.y());
    return finiteTop(largest);
}

std::vector<double> rwValueTicks(double top, int desired)
{
    std::vector<double> ticks;
    if (!(top > 0) || !std::isfinite(top) || desired < 1)
        return ticks;
    const double rough = top / desired;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    }
    // Below the smallest power of ten a double holds the step underflows to 0, and a loop it stepped
    // would never end: the axis then has its zero alone. The count is bounded whatever rounding did.
    if (!(step > 0) || !std::isfinite(step))
        return {0.0};
    const double count = std::min(std::floor(top / step * (1 + 1e-9)), 10.0 * desired);
    for (std::int64_t i = 0; double(i) <= count; ++i)
        ticks.push_back(double(i) * step);
    return ticks;
}

std::vector<double> rwTimeTicks(double from, double to, int desired, const std::function<int(double)>& utcOffsetAt)
{
    std::vector<double> ticks;
    if (!std::isfinite(from) || !std::isfinite(to) || to <= from || desired < 1)
        return ticks;
    static constexpr double steps[] = {60,        120,       300,       600,        900,       1800,    3600,
                                       7200,      10'800,    21'600,    43'200,     86'400,    172'800, 604'800,
                                       1'209'600, 2'592'000, 7'776'000, 15'552'000, 31'536'000};
    // The round step nearest to the wanted one, so that the count of marks comes closest to `desired`:
    // a month gets weekly marks rather than two a fortnight apart.
    const double rough = (to - from) / desired;
    double step = steps[0];
    for (const double candidate : steps) {
        if (std::abs(std::log(candidate / rough)) < std::abs(std::log(step / rough)))
            step = candidate;
    }
    while ((to - from) / step > 1000)
        step *= 10;
    if (!std::isfinite(step))
        return ticks;
    // A mark is an instant whose local time is a whole number of steps. While the clock keeps its offset
    // the marks lie a step apart; a mark that finds another offset has the change sought between it and
    // the last instant known to have the old one, and the count starts again there with the new offset.
    // The bound on turns ends a span whose steps no longer add up, so far from the epoch.
    double known = from;
    int offset = utcOffsetAt(from);
    const auto firstFrom = [&](double instant) { return std::ceil((instant + offset) / step) * step - offset; };
    double at = firstFrom(from);
    for (int turn = 0; turn < 2100 && at <= to; ++turn) {
        if (utcOffsetAt(at) != offset) {
            double after = at;
            while (after - known > 1) {
                const double middle = known + std::floor((after - known) / 2);
                if (middle <= known || middle >= after)
                    break; // no instant left between them
                (utcOffsetAt(middle) == offset ? known : after) = middle;
            }
            known = after;
            offset = utcOffsetAt(after);
            at = firstFrom(after);
            continue;
        }
        if (ticks.empty() || at > ticks.back())
            ticks.push_back(at);
        known = at;
        at += step;
    }
    return ticks;
}

double RwPlot::x(double t) const
{
    if (!(to > from))
        return width / 2;
    return (t - from) / (to - from) * width;
}

double RwPlot::y(double v) const
{
    if (!(top > 0))
        return height;
    return height - v / top * height;
}

} // namespace plivok
