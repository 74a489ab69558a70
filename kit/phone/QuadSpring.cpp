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
    : from(from),
      to(to),
      velocity(std::isfinite(velocity) ? velocity : 0.0),
      // An infinite period would make the spring never move and divide by a zero frequency.
      omega(2 * std::numbers::pi / (period >= shortestPeriod && std::isfinite(period) ? period : shortestPeriod)),
      damping(std::clamp(damping, lowestDamping, highestDamping))
{
    if (std::isnan(this->damping))
        this->damping = highestDamping;
}

double QuadSpring::value(double elapsed) const
{
    const double t = elapsedOrZero(elapsed);
    const double delta = from - to;
    const double damped = std::sqrt(1 - damping * damping) * omega;
    return std::exp(-damping * omega * t)
               * (delta * std::cos(damped * t) + (damping * omega * delta + velocity) / damped * std::sin(damped * t))
           + to;
}

bool QuadSpring::isSettled(double elapsed) const
{
    const double t = elapsedOrZero(elapsed);
    const double delta = from - to;
    const double damped = std::sqrt(1 - damping * damping) * omega;
    return (std::abs((damping * omega * delta + velocity) / damped) + std::abs(delta)) * std::exp(-damping * omega * t)
           < settledWithin;
}

} // namespace plivok
