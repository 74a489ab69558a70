#pragma once

#include <optional>
#include <utility>

namespace plivok {

/// The flight of one thrown item: it tilts, rises and shrinks along a Hermite curve, vanishes as it
/// arrives, stays hidden a moment, then springs back into place. A still throw only fades where it is.
/// Offsets are points with y growing downward, so the rise is negative; times are seconds since the throw.
/// Never changes once made.
class ThrowArc {
public:
    struct Pose {
        double offset = 0;
        double scale = 1;
        double tilt = 0;
        double opacity = 1;
        double near = 0; ///< effect strengths that grow with the flight's speed; `far` is twice `near`
        double far = 0;
        friend bool operator==(const Pose&, const Pose&) = default;
    };

    static constexpr Pose rest{0, 1, 0, 1, 0, 0};
    /// The full tilt of a flight.
    static constexpr double tilt = 8.0;
    /// The factor of `near`.
    static constexpr double trail = 0.19;
    /// For the views' own timing of the throw's effects.
    static constexpr std::pair<double, double> timing{0.3, 0.12};

    /// Scales at least 0.05 (start) and 0.01 (end, never above the start), a distance of at least 1 point
    /// and a speed within 500 … 3600 points per second; the timing follows from them.
    ThrowArc(double start, double startScale, double distance, double endScale, double speed, bool still);

    /// Launch speed for a throw strength of 0 … 1, or the usual one without a strength.
    [[nodiscard]] static double speed(std::optional<double> strength);

    /// When the flight ends.
    [[nodiscard]] double landing() const { return duration_; }
    /// When the spring-back begins.
    [[nodiscard]] double comeback() const;
    /// From then on the pose is `rest`.
    [[nodiscard]] double end() const;
    /// The strength of the launch, 0.6 … 1.4, or 0 for a still throw.
    [[nodiscard]] double force() const;
    /// Speed of the rise in points per second; 0 outside the flight.
    [[nodiscard]] double velocity(double elapsed) const;
    [[nodiscard]] Pose pose(double elapsed) const;

    [[nodiscard]] double start() const { return start_; }
    [[nodiscard]] double startScale() const { return startScale_; }
    [[nodiscard]] double distance() const { return distance_; }
    [[nodiscard]] double endScale() const { return endScale_; }
    /// Points per second at launch.
    [[nodiscard]] double speed() const { return speed_; }
    [[nodiscard]] bool still() const { return still_; }
    [[nodiscard]] double duration() const { return duration_; }
    /// The flight curve's slope at its start, in distances per duration.
    [[nodiscard]] double launchSlope() const { return launchSlope_; }
    [[nodiscard]] double arrivalSlope() const { return arrivalSlope_; }

    friend bool operator==(const ThrowArc&, const ThrowArc&) = default;

private:
    /// The share of the distance covered at the flight's fraction `u`.
    [[nodiscard]] double rise(double u) const;

    double start_ = 0;
    double startScale_ = 1;
    double distance_ = 1;
    double endScale_ = 1;
    double speed_ = 500;
    bool still_ = false;
    double duration_ = 0;
    double launchSlope_ = 1;
    double arrivalSlope_ = 1;
};

} // namespace plivok
