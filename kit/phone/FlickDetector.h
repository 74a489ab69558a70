#pragma once

#include <limits>
#include <optional>
#include <variant>
#include <vector>

namespace plivok {

/// One motion update of a handheld device, in the device's frame: x to the right of the screen, y toward
/// its top edge, z out of the screen toward the user. A forward flick turns the top edge away from the
/// user, a negative rotation about x.
struct MotionSample {
    struct Vector {
        double x = 0;
        double y = 0;
        double z = 0;
        friend bool operator==(const Vector&, const Vector&) = default;
    };

    double time = 0;     ///< seconds on one monotonic clock
    Vector rotation;     ///< rad/s about x, y and z
    Vector acceleration; ///< the user's acceleration, gravity removed, in g
    Vector gravity;      ///< in g; upright is y near −1

    friend bool operator==(const MotionSample&, const MotionSample&) = default;
};

struct Flick {
    double strength = 0;         ///< 0 … 1
    std::optional<double> start; ///< the stroke's start; the detector always fills it
    friend bool operator==(const Flick&, const Flick&) = default;
};

/// Recognises a quick forward tilt of the device from its motion samples: it announces a stroke that looks
/// valid while it is under way, and reports a flick with its strength when the stroke ends. Every stroke
/// that is judged leaves a report saying why it was or was not a flick. A plain value fed from one thread.
class FlickDetector {
public:
    struct WindUp {
        friend bool operator==(const WindUp&, const WindUp&) = default;
    };
    using Event = std::variant<Flick, WindUp>;

    struct StrokeReport {
        enum class Outcome {
            flick,
            tooShort,
            tooLong,
            wrongShape,
            badPosture,
            notRaised,
            endedLow,
            notCalm,
            afterBackward,
            tooSoon,
        };
        Outcome outcome = Outcome::flick;
        double start = 0;
        double end = 0;
        double peak = 0;    ///< the highest forward rate
        bool sharp = false; ///< the stroke held the sharp level
        double angle = 0;   ///< the forward angle turned, radians
        double purity = 0;  ///< the share of the turn that was about x
        friend bool operator==(const StrokeReport&, const StrokeReport&) = default;
    };

    struct Range {
        double lower = 0;
        double upper = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    /// Seconds of samples kept.
    static constexpr double kept = 1.2;

    /// Feeds the next sample and returns the event it completes. A sample that is not newer than the newest
    /// one kept is ignored.
    std::optional<Event> feed(const MotionSample& sample);
    /// Starts afresh; the parameters and the last report stay.
    void reset();

    [[nodiscard]] const std::optional<StrokeReport>& lastStroke() const { return lastStroke_; }

    // The parameters: rates in rad/s, times in seconds, accelerations in g.
    double gentleRotation = 3.0; ///< a peak at this forward rate gives strength 0
    double sharpRotation = 4.5;
    double fullRotation = 9.0; ///< a peak at this forward rate gives strength 1
    double hold = 0.03;        ///< how long a level must be held to count
    double low = 1.2;          ///< a pulse runs at or above this forward rate
    double brake = 0.5;        ///< the stroke has ended at or below this share of the peak
    Range duration{0.12, 0.5};
    double minAngle = 0.45;
    double maxGentleAngle = 1.5;
    double maxSharpAngle = 1.7;
    double purity = 0.85;
    double quiet = 0.1; ///< how long before the stroke the device must have been calm
    double calmRotation = 2.0;
    double calmAcceleration = 1.2;
    double creep = 0.3;  ///< a forward rate at or above this creeps into the stroke
    double leadIn = 0.1; ///< the longest creep that still belongs to the stroke
    double backwardRotation = 6.0;
    double backwardAcceleration = 1.6;
    double backwardWindow = 0.3;
    double cooldown = 0.7; ///< least time from one flick's end to the next one's
    double warmup = 0.1;
    double maxGap = 0.05; ///< a longer gap between samples starts the history afresh

private:
    struct Level {
        std::optional<double> since;
        double held = 0;
    };
    struct Pulse {
        double peak = 0;
        Level gentle;
        Level sharp;
        bool announced = false;
        bool judged = false;
    };

    [[nodiscard]] StrokeReport judge(bool sharp, bool final, double peak) const;

    std::optional<StrokeReport> lastStroke_;
    std::optional<double> firstTime_;
    double lastFire_ = -std::numeric_limits<double>::infinity();
    std::vector<MotionSample> history_;
    std::optional<Pulse> pulse_;
};

} // namespace plivok
