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

ThrowArc::ThrowArc(double start, double startScale, double distance, double endScale, double speed, bool still)
    : start(start),
      startScale(std::fmax(startScale, 0.05)),
      distance(std::fmax(distance, 1)),
      endScale(std::fmin(this->startScale, std::fmax(endScale, 0.01))),
      speed(bounded(speed, 500, 3600)),
      still(still)
{
    if (still) {
        duration = stillDuration;
        launchSlope = 1;
        arrivalSlope = 1;
        return;
    }
    duration = bounded(1.6 * this->distance / this->speed, 0.24, 0.42);
    launchSlope = bounded(this->speed * duration / this->distance, 0.3, 2);
    arrivalSlope = bounded(2 - launchSlope, 0.7, 1);
}

double ThrowArc::speedFor(std::optional<double> strength)
{
    if (!strength)
        return 1825;
    if (!(*strength > 0))
        return 1300;
    return 1300 + 1500 * std::min(*strength, 1.0);
}

double ThrowArc::comeback() const
{
    return duration + (still ? stillHidden : hidden);
}

double ThrowArc::end() const
{
    return comeback() + (still ? 0.2 : 0.9);
}

double ThrowArc::force() const
{
    return still ? 0.0 : bounded(speed / 2000, 0.6, 1.4);
}

double ThrowArc::rise(double u) const
{
    return (3 * u * u - 2 * u * u * u) + launchSlope * (u * u * u - 2 * u * u + u) + arrivalSlope * (u * u * u - u * u);
}

double ThrowArc::velocity(double elapsed) const
{
    if (still || !(elapsed >= 0) || elapsed > duration)
        return 0;
    const double u = bounded(elapsed / duration, 0, 1);
    const double slope =
        (6 * u - 6 * u * u) + launchSlope * (3 * u * u - 4 * u + 1) + arrivalSlope * (3 * u * u - 2 * u);
    return slope * distance / duration;
}

ThrowArc::Pose ThrowArc::pose(double t) const
{
    const double d = duration;
    // The rest phases are tested against the duration itself, so that rounding in end() cannot delay them.
    if (still) {
        if (t >= d + 0.4)
            return rest;
        if (t <= 0)
            return {start, startScale, 0, 1, 0, 0};
        if (t < d)
            return {start, startScale, 0, 1 - t / d, 0, 0};
        if (t < comeback())
            return {start, startScale, 0, 0, 0, 0};
        return {0, 1, 0, std::min((t - comeback()) / 0.2, 1.0), 0, 0};
    }
    if (t >= d + 1.22)
        return rest;
    if (t <= 0)
        return {start, startScale, 0, 1, 0, 0};
    if (t < d) {
        const double r = rise(bounded(t / d, 0, 1));
        const double turned = tilt * smoothstep(std::min(t / d / 0.35, 1.0));
        const double opacity = 1 - smoothstep(bounded((t - (d - fadeOut)) / fadeOut, 0, 1));
        const double near = trail * bounded(speed / 2200, 0.75, 1.35) * (turned / tilt) * opacity;
        return {start - r * distance, startScale + r * (endScale - startScale), turned, opacity, near, 2 * near};
    }
    if (t < comeback())
        return {start - distance, endScale, tilt, 0, 0, 0};
    const double tau = t - comeback();
    const double g = springBack(tau);
    return {comebackDrop * g, 1 - comebackShrink * g, 0, std::min(tau / comebackFadeIn, 1.0), 0, 0};
}

} // namespace plivok
