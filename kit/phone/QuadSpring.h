#pragma once

namespace plivok {

/// One number carried by an under-damped spring from `from` to `to`, solved in closed form, so any elapsed
/// time may be asked for in any order. The initialiser keeps the velocity finite, the damping ratio within
/// 0.05 … 0.99 and the period at least 0.05 s, so the evaluations never divide by zero.
class QuadSpring {
public:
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

    [[nodiscard]] double from() const { return from_; }
    [[nodiscard]] double to() const { return to_; }
    /// Per second at the start.
    [[nodiscard]] double velocity() const { return velocity_; }
    /// The undamped angular frequency, radians per second.
    [[nodiscard]] double omega() const { return omega_; }
    /// The damping ratio.
    [[nodiscard]] double damping() const { return damping_; }

    friend bool operator==(const QuadSpring&, const QuadSpring&) = default;

private:
    double from_ = 0;
    double to_ = 0;
    double velocity_ = 0;
    double omega_ = 0;
    double damping_ = 0;
};

} // namespace plivok
