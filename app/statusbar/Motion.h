#pragma once

#include "app/ui/Spring.h"
#include "base/Clock.h"

namespace plivok {

/// How a number travels to a new value: on a spring, along an ease of a fixed length, or at once.
struct Curve {
    enum class Type { spring, easeIn, easeOut, jump };
    Type type = Type::jump;
    Spring spring;
    double seconds = 0;

    static Curve springing(double response, double damping) { return {Type::spring, {response, damping, 0}, 0}; }
    static Curve easeIn(double seconds) { return {Type::easeIn, {}, seconds}; }
    static Curve easeOut(double seconds) { return {Type::easeOut, {}, seconds}; }
    static Curve jump() { return {}; }
};

/// One number in motion, as a closed form of time, so any moment can be asked for. A new target
/// starts from where the number is, at the speed it has, so motions blend instead of jumping.
class Motion {
public:
    /// Puts the number at `value` at once.
    void set(double value);
    /// Moves it to `target` from `now`, after `delay`.
    void animate(double target, const Curve& curve, Uptime now, Duration delay = Duration{0});

    [[nodiscard]] double value(Uptime now) const;
    [[nodiscard]] double velocity(Uptime now) const;
    [[nodiscard]] double target() const { return to_; }
    /// Still on its way at `now`.
    [[nodiscard]] bool moving(Uptime now) const;

private:
    [[nodiscard]] double elapsed(Uptime now) const;

    double from_ = 0;
    double to_ = 0;
    /// In shares of the way per second.
    double startSpeed_ = 0;
    Curve curve_;
    Uptime start_{};
    double length_ = 0;
};

} // namespace plivok
