/*
 * Computes a moving number from its start, target, curve and start time, with nothing to tick
 * between calls. animate() samples the present value and speed and makes them the start of the
 * next motion; value(), velocity() and moving() then work from those stored fields.
 */
#include "app/statusbar/Motion.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

// The platform's ease curves: cubic Béziers through (0.42, 0) and (1, 1), and (0, 0) and (0.58, 1).
QEasingCurve ease(Curve::Type type)
{
    QEasingCurve curve{QEasingCurve::BezierSpline};
    if (type == Curve::Type::easeIn)
        curve.addCubicBezierSegment({0.42, 0}, {1, 1}, {1, 1});
    else
        curve.addCubicBezierSegment({0, 0}, {0.58, 1}, {1, 1});
    return curve;
}

} // namespace

void Motion::set(double value)
{
    from_ = to_ = value;
    startSpeed_ = 0;
    curve_ = Curve::jump();
    length_ = 0;
}

void Motion::animate(double target, const Curve& curve, Uptime now, Duration delay)
{
    const double here = value(now);
    // Both samples are taken before the fields below change, as they are read from the motion
    // being replaced.
    const double speed = velocity(now);
    if (curve.type == Curve::Type::jump) {
        set(target);
        return;
    }
    from_ = here;
    to_ = target;
    curve_ = curve;
    start_ = now + std::chrono::duration_cast<Uptime>(delay);
    const double distance = to_ - from_;
    // Speed becomes shares of the new way: at 40, moving 200 a second, a target of 90 leaves 50 to
    // go, so 4 shares a second. A tiny distance would divide by zero, and a delayed motion starts
    // from rest.
    startSpeed_ = std::abs(distance) > 1e-12 && delay.count() == 0 ? speed / distance : 0;
    length_ = curve.type == Curve::Type::spring ? curve.spring.settlingTime(0.0005) : curve.seconds;
}

double Motion::elapsed(Uptime now) const
{
    return std::chrono::duration<double>(now - start_).count();
}

bool Motion::moving(Uptime now) const
{
    // Also true during a delay, when elapsed time is negative.
    return curve_.type != Curve::Type::jump && elapsed(now) < length_;
}

double Motion::value(Uptime now) const
{
    if (curve_.type == Curve::Type::jump)
        return to_;
    const double t = elapsed(now);
    if (t <= 0)
        return from_;
    if (t >= length_)
        return to_;
    // The two returns above leave 0 < t < length_, so a zero length never reaches the division.
    const double share = curve_.type == Curve::Type::spring ? curve_.spring.value(t, startSpeed_)
                                                            : ease(curve_.type).valueForProgress(t / length_);
    return from_ + (to_ - from_) * share;
}

double Motion::velocity(Uptime now) const
{
    if (!moving(now))
        return 0;
    const double t = elapsed(now);
    if (t <= 0)
        return 0;
    if (curve_.type == Curve::Type::spring)
        return (to_ - from_) * curve_.spring.velocity(t, startSpeed_);
    // An ease has no speed formula here, so it is measured over the last millisecond: 0.1 s into a
    // 0.2 s ease compares progress 0.495 with 0.5.
    const double step = 0.001;
    const auto curve = ease(curve_.type);
    const double a = std::clamp((t - step) / length_, 0.0, 1.0);
    const double b = std::clamp(t / length_, 0.0, 1.0);
    return (to_ - from_) * (curve.valueForProgress(b) - curve.valueForProgress(a)) / step;
}

} // namespace plivok
