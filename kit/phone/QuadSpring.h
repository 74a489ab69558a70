#pragma once

namespace plivok {

/// One number carried by an under-damped spring from `from` to `to`, solved in closed form, so any elapsed
/// time may be asked for in any order. The initialiser keeps the velocity finite, the damping ratio within
/// 0.05 … 0.99 and the period at least 0.05 s, so the evaluations never divide by zero.
struct QuadSpring {
    static constexpr double shortestPeriod = 0.05;
    static constexpr double lowestDamping = 0.05;
    static constexpr double highestDamping = 0.99;
    /// Below this bound on the remaining distance the spring counts as at rest.
    static constexpr double settledWithin = 0.0005;

    QuadSpring(double from, double to, double velocity, double period, double damping);

    /// The value `elapsed` seconds after the start; a negative or not-a-number time counts as 0.
    [[nodiscard]] double value(double elapsed) const;
    /// True once the spring can never again be farther than `settledWithin` from `to`.
    [[nodiscard]] bool isSettled(double elapsed) const;

    double from = 0;
    double to = 0;
    double velocity = 0;
    double omega = 0;
    double damping = 0;

    friend bool operator==(const QuadSpring&, const QuadSpring&) = default;
};

} // namespace plivok
