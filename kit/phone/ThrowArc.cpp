/*
 * Turns a throw's measures into a fixed timetable once, in the constructor, and answers later
 * questions about a moment from that alone. pose() tests the phases flight, hidden pause,
 * spring-back and rest; a still throw has plain fades in place of flight and spring-back. rise()
 * drives position and scale, and velocity() uses its derivative, so the two have to change
 * together.
 */
#include "kit/phone/ThrowArc.h"

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

/// A bounded value; not a number counts as the lower bound.
double bounded(double value, double lo, double hi)
{
    return std::fmin(std::fmax(value, lo), hi);
}

double smoothstep(double x)
{
    return x * x * (3 - 2 * x);
}

/// The step response of a spring with a period of 0.5 s and a damping ratio of 0.84, from 1 at rest.
double springBack(double t)
{
    return std::exp(-10.555751316061704 * t)
           * (std::cos(6.818341775746602 * t) + 1.5481405396264194 * std::sin(6.818341775746602 * t));
}

constexpr double stillDuration = 0.12;
constexpr double fadeOut = 0.05;
constexpr double hidden = 0.32;
constexpr double stillHidden = 0.2;
constexpr double comebackDrop = 70;
constexpr double comebackShrink = 1 - 0.94;
constexpr double comebackFadeIn = 0.12;

} // namespace

// endScale_ reads startScale_ after it was bounded, which relies on the members' declaration
// order.
ThrowArc::ThrowArc(double start, double startScale, double distance, double endScale, double speed, bool still)
    : start_(start),
      startScale_(std::fmax(startScale, 0.05)),
      distance_(std::fmax(distance, 1)),
      endScale_(std::fmin(startScale_, std::fmax(endScale, 0.01))),
      speed_(bounded(speed, 500, 3600)),
      still_(still)
{
    if (still_) {
        duration_ = stillDuration;
        launchSlope_ = 1;
        arrivalSlope_ = 1;
        return;
    }
    // A distance of 400 at speed 1825 takes 0.35 s, with a launch slope of 1.6 and an arrival
    // slope of 0.7. For 800 the 0.70 s is cut to 0.42 s and the launch slope drops to 0.96.
    duration_ = bounded(1.6 * distance_ / speed_, 0.24, 0.42);
    launchSlope_ = bounded(speed_ * duration_ / distance_, 0.3, 2);
    arrivalSlope_ = bounded(2 - launchSlope_, 0.7, 1);
}

double ThrowArc::speed(std::optional<double> strength)
{
    if (!strength)
        return 1825;
    if (!(*strength > 0))
        return 1300;
    return 1300 + 1500 * std::min(*strength, 1.0);
}

double ThrowArc::comeback() const
{
    return duration_ + (still_ ? stillHidden : hidden);
}

double ThrowArc::end() const
{
    return comeback() + (still_ ? 0.2 : 0.9);
}

double ThrowArc::force() const
{
    return still_ ? 0.0 : bounded(speed_ / 2000, 0.6, 1.4);
}

double ThrowArc::rise(double u) const
{
    // Cubic Hermite from 0 at u = 0 to 1 at u = 1, with the two slopes at its ends.
    return (3 * u * u - 2 * u * u * u) + launchSlope_ * (u * u * u - 2 * u * u + u)
           + arrivalSlope_ * (u * u * u - u * u);
}

double ThrowArc::velocity(double elapsed) const
{
    if (still_ || !(elapsed >= 0) || elapsed > duration_)
        return 0;
    const double u = bounded(elapsed / duration_, 0, 1);
    const double slope =
        (6 * u - 6 * u * u) + launchSlope_ * (3 * u * u - 4 * u + 1) + arrivalSlope_ * (3 * u * u - 2 * u);
    return slope * distance_ / duration_;
}

ThrowArc::Pose ThrowArc::pose(double t) const
{
    const double d = duration_;
    // The rest phases are tested against the duration itself, so that rounding in end() cannot delay them.
    if (still_) {
        if (t >= d + 0.4)
            return rest;
        if (t <= 0)
            return {start_, startScale_, 0, 1, 0, 0};
        if (t < d)
            return {start_, startScale_, 0, 1 - t / d, 0, 0};
        if (t < comeback())
            return {start_, startScale_, 0, 0, 0, 0};
        return {0, 1, 0, std::min((t - comeback()) / 0.2, 1.0), 0, 0};
    }
    // This is end(): 0.32 s hidden plus 0.9 s of spring. The offset left by then is under 0.01
    // point, so the jump to rest does not show.
    if (t >= d + 1.22)
        return rest;
    if (t <= 0)
        return {start_, startScale_, 0, 1, 0, 0};
    if (t < d) {
        const double r = rise(bounded(t / d, 0, 1));
        const double turned = tilt * smoothstep(std::min(t / d / 0.35, 1.0));
        const double opacity = 1 - smoothstep(bounded((t - (d - fadeOut)) / fadeOut, 0, 1));
        // Grows with the tilt over the first 35 percent of the flight and dies with the opacity in
        // the last 0.05 s.
        const double near = trail * bounded(speed_ / 2200, 0.75, 1.35) * (turned / tilt) * opacity;
        return {start_ - r * distance_, startScale_ + r * (endScale_ - startScale_), turned, opacity, near, 2 * near};
    }
    if (t < comeback())
        return {start_ - distance_, endScale_, tilt, 0, 0, 0};
    const double tau = t - comeback();
    const double g = springBack(tau);
    // The item comes back from 70 points below its place at 0.94 of its size, wherever the throw
    // began.
    return {comebackDrop * g, 1 - comebackShrink * g, 0, std::min(tau / comebackFadeIn, 1.0), 0, 0};
}

} // namespace plivok
