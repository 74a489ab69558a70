#include "app/statusbar/DripGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plivok::DripGeometry {

namespace {

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

double smoothstep(double v)
{
    const double c = clamp01(v);
    return c * c * (3 - 2 * c);
}

} // namespace

double row(QSizeF pill)
{
    return std::max(pill.height(), beadSide) / 2 + 8;
}

QSizeF pillFor(QSizeF measured)
{
    return {std::max(beadSide, measured.width()), std::max(beadSide, measured.height())};
}

DripPlace bead(const DripShape& shape, double row, double anchor, bool inked)
{
    const double e = clamp01(shape.emerge);
    const double f = clamp01(shape.fill);
    const double d = shape.fall;
    const double c = clamp01(d);

    // A filling bead bulges downwards; it reaches full size as it falls.
    const double k = f * (1 - c);
    const double m = 0.36 + 0.5 * e * f;
    const double s = m + (1 - m) * c;

    // Long and narrow in mid-fall, squashed where a spring carries it past the row.
    double p = 1;
    double q = 1;
    if (d > 1) {
        const double over = std::min(0.2, d - 1);
        p = 1 + 0.8 * over;
        q = 1 - 1.2 * over;
    } else if (d > 0) {
        const double wave = std::sin(std::numbers::pi * d);
        p = 1 - 0.09 * wave;
        q = 1 + 0.2 * wave;
    }
    const double u = 1 + 0.07 * shape.bump;

    DripPlace out;
    out.size = {beadSide * std::max(0.001, u * s * (1 - 0.035 * k) * p),
                beadSide * std::max(0.001, u * s * (1 + 0.07 * k) * q)};
    out.opacity = inked ? smoothstep((d - 0.45) / 0.4) : 1;
    // An emerged bead's top stays 5 points above the edge however full it is; while it falls its
    // bottom stays where an undeformed bead's would be, so stretch and squash act upwards.
    const double hang = e * (28 * (0.36 + 0.5 * f) * (1 + 0.07 * f) + 5.08) - 10.08;
    const double y = hang + (row - hang) * (c + std::max(0.0, d - 1)) - 28 * s * (q - 1);
    out.centre = {anchor, y};
    return out;
}

DripPlace neck(const DripShape& shape, double anchor)
{
    const double m = std::min(clamp01(shape.emerge), 1 - clamp01(shape.fall));
    DripPlace out;
    out.size = {std::max(0.001, 30 * m), std::max(0.001, 12 * m)};
    out.centre = {anchor, 0};
    return out;
}

DripPlace pill(double ooze, QSizeF size, double anchor, double toward)
{
    const double o = std::clamp(ooze, 0.0, 1.08);
    const double o1 = std::min(o, 1.0);
    DripPlace out;
    out.size = {std::max(1.0, beadSide + o1 * (size.width() - beadSide)),
                std::max(1.0, beadSide + o1 * (size.height() - beadSide))};
    out.centre = {anchor + toward * (66 * o - 28 + out.size.width() / 2), 8 + std::max(size.height(), beadSide) / 2};
    return out;
}

DripPlace words(double ooze, QSizeF size, double anchor, double toward)
{
    const double a = smoothstep((ooze - 0.55) / 0.45);
    DripPlace out;
    out.size = size;
    out.opacity = a;
    out.offset = {-16 * toward * (1 - a), 0};
    out.centre = {anchor + toward * (size.width() / 2 + 38), 8 + std::max(size.height(), beadSide) / 2};
    return out;
}

} // namespace plivok::DripGeometry
