#pragma once

#include <QEasingCurve>

namespace plivok {

/// A damped spring described as the owner perceives it: `response` is the period of the undamped swing in
/// seconds, `damping` the fraction of critical damping (1 settles without overshoot, less overshoots).
/// Every motion of the interface runs on one of these, in QML and in C++ geometry alike, so that a
/// window and the content inside it move on the same curve.
struct Spring {
    double response = 0.5;
    double damping = 1.0;
    double blend = 0.0;

    /// Share of the way from start to target after `seconds`, starting at rest (or at `velocity`, in
    /// distances per second). Closed form, so any frame can be asked for without stepping.
    [[nodiscard]] double value(double seconds, double velocity = 0) const;
    /// Speed in distances per second at `seconds`.
    [[nodiscard]] double velocity(double seconds, double velocity = 0) const;
    /// Seconds until the spring stays within `tolerance` of the target for good.
    [[nodiscard]] double settlingTime(double tolerance = 0.001) const;

    friend constexpr bool operator==(const Spring&, const Spring&) = default;
};

/// An easing curve that follows `spring` over its settling time, for QML's property animations; ends
/// exactly at 1. Only the springs of the look (see Look.h) have one; any other gives a plain ease out.
[[nodiscard]] QEasingCurve easingFor(const Spring& spring);

} // namespace plivok
