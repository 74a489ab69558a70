/*
 * Evaluates a decaying oscillation around the target straight from the elapsed time. The
 * constructor repairs its inputs once and both evaluations rely on it: a damping ratio below 1
 * keeps the damped frequency, by which they divide, above zero.
 */
#include "kit/phone/QuadSpring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plivok {

namespace {

double elapsedOrZero(double elapsed)
{
    return elapsed > 0 ? elapsed : 0.0; // also for not a number
}

} // namespace

QuadSpring::QuadSpring(double from, double to, double velocity, double period, double damping)
    : from_(from),
      to_(to),
      velocity_(std::isfinite(velocity) ? velocity : 0.0),
      // An infinite period would make the spring never move and divide by a zero frequency.
      omega_(2 * std::numbers::pi / (period >= shortestPeriod && std::isfinite(period) ? period : shortestPeriod)),
      damping_(std::clamp(damping, lowestDamping, highestDamping))
{
    // Clamping lets a not-a-number through, so it has to be replaced afterwards.
    if (std::isnan(damping_))
        damping_ = highestDamping;
}

// The sine's factor is chosen so that the curve leaves `from_` with exactly the slope `velocity_`.
double QuadSpring::value(double elapsed) const
{
    const double t = elapsedOrZero(elapsed);
    const double delta = from_ - to_;
    const double damped = std::sqrt(1 - damping_ * damping_) * omega_;
    return std::exp(-damping_ * omega_ * t)
               * (delta * std::cos(damped * t)
                  + (damping_ * omega_ * delta + velocity_) / damped * std::sin(damped * t))
           + to_;
}

// Bounds the swing by both amplitudes together, so merely passing through the target does not
// count as rest.
bool QuadSpring::isSettled(double elapsed) const
{
    const double t = elapsedOrZero(elapsed);
    const double delta = from_ - to_;
    const double damped = std::sqrt(1 - damping_ * damping_) * omega_;
    return (std::abs((damping_ * omega_ * delta + velocity_) / damped) + std::abs(delta))
               * std::exp(-damping_ * omega_ * t)
           < settledWithin;
}

} // namespace plivok
