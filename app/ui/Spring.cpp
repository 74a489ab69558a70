/*
 * Computes spring motion in closed form and offers the springs of the look as easing curves. The
 * methods of Spring turn its response and damping into a Motion, which gives the offset from the
 * target and its rate at a given time. easingFor() finds the spring's index in look::springs and
 * hands Qt the followSpring function made for that index, which maps animation progress onto the
 * spring's settling time.
 */
#include "app/ui/Spring.h"

#include "app/ui/Look.h"

#include <cmath>
#include <numbers>

namespace plivok {

namespace {

// The offset from the target, x(t) = value(t) - 1, solves x'' + 2ζω x' + ω² x = 0 with x(0) = -1.
struct Motion {
    double omega;
    double zeta;
    double start;
    double speed;

    [[nodiscard]] double offset(double t) const
    {
        // Below critical damping the offset swings at wd, slower than omega: at damping 0.6 it is
        // 0.8 of omega. b is chosen so that the motion leaves with the given speed.
        if (zeta < 1) {
            const double wd = omega * std::sqrt(1 - zeta * zeta);
            const double b = (speed + zeta * omega * start) / wd;
            return std::exp(-zeta * omega * t) * (start * std::cos(wd * t) + b * std::sin(wd * t));
        }
        if (zeta == 1) {
            const double b = speed + omega * start;
            return std::exp(-omega * t) * (start + b * t);
        }
        // Above critical damping two decays add up; c1 + c2 equals the start offset and c1 * r1 +
        // c2 * r2 the start speed.
        const double root = omega * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * omega + root;
        const double r2 = -zeta * omega - root;
        const double c2 = (speed - r1 * start) / (r2 - r1);
        const double c1 = start - c2;
        return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }

    // The derivative of offset(), branch by branch; the two must change together.
    [[nodiscard]] double rate(double t) const
    {
        if (zeta < 1) {
            const double wd = omega * std::sqrt(1 - zeta * zeta);
            const double a = start;
            const double b = (speed + zeta * omega * start) / wd;
            const double decay = std::exp(-zeta * omega * t);
            return decay
                   * ((b * wd - zeta * omega * a) * std::cos(wd * t) - (a * wd + zeta * omega * b) * std::sin(wd * t));
        }
        if (zeta == 1) {
            const double b = speed + omega * start;
            return std::exp(-omega * t) * (b - omega * (start + b * t));
        }
        const double root = omega * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * omega + root;
        const double r2 = -zeta * omega - root;
        const double c2 = (speed - r1 * start) / (r2 - r1);
        const double c1 = start - c2;
        return c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
    }
};

Motion motionOf(const Spring& spring, double velocity)
{
    const double response = spring.response > 0 ? spring.response : 1e-3;
    const double zeta = spring.damping > 0 ? spring.damping : 1e-3;
    return {2 * std::numbers::pi / response, zeta, -1.0, velocity};
}

// QEasingCurve takes a plain function pointer with no room for data, so every spring needs a
// function of its own, with its index as the template argument.
template <std::size_t I>
qreal followSpring(qreal progress)
{
    static const double seconds = look::springs[I].settlingTime();
    if (progress >= 1)
        return 1;
    return look::springs[I].value(progress * seconds);
}

template <std::size_t... I>
constexpr auto curveFunctions(std::index_sequence<I...>)
{
    return std::array<QEasingCurve::EasingFunction, sizeof...(I)>{&followSpring<I>...};
}

} // namespace

double Spring::value(double seconds, double velocity) const
{
    if (seconds <= 0)
        return 0;
    return 1 + motionOf(*this, velocity).offset(seconds);
}

double Spring::velocity(double seconds, double velocity) const
{
    return motionOf(*this, velocity).rate(std::max(seconds, 0.0));
}

double Spring::settlingTime(double tolerance) const
{
    // Walk back from far beyond any visible motion to the last moment the spring was still outside the
    // band; the step is a frame's tenth, finer than anyone sees.
    const auto motion = motionOf(*this, 0);
    constexpr double step = 1.0 / 600;
    // A response of 0.5 with damping 1 starts the walk at 10 s and ends it near 0.735 s. A forward
    // walk could stop at the first crossing of an underdamped spring, before it swings out again.
    const double limit = 20 * std::max(response, 0.01) / std::max(std::min(damping, 1.0), 0.05);
    // Counted in whole steps, so that rounding does not pile up over the thousands of them.
    for (long steps = 0; limit - double(steps) * step > 0; ++steps) {
        const double t = limit - double(steps) * step;
        if (std::abs(motion.offset(t)) >= tolerance)
            return t + step;
    }
    return step;
}

QEasingCurve easingFor(const Spring& spring)
{
    static constexpr auto functions = curveFunctions(std::make_index_sequence<look::springs.size()>{});
    for (std::size_t i = 0; i < look::springs.size(); ++i) {
        // blend is compared too, so a spring that differs only there gets the plain curve.
        if (look::springs[i] == spring) {
            QEasingCurve curve;
            curve.setCustomType(functions[i]);
            return curve;
        }
    }
    return QEasingCurve{QEasingCurve::OutCubic};
}

} // namespace plivok
