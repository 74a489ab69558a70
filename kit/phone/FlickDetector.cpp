/*
 * Follows the forward rotation rate through one pulse at a time and tests the pulse against the
 * recent history. feed keeps the history and the pulse up to date; judge reads the history and
 * names the first rule the stroke breaks. A stroke is judged provisionally while it runs, for the
 * WindUp, and finally once it brakes, for the Flick and the stored report. Samples must arrive in
 * time order, and lastFire_ carries the cooldown from one flick to the next.
 */
#include "kit/phone/FlickDetector.h"

#include <algorithm>
#include <cmath>

namespace plivok {

namespace {

using Outcome = FlickDetector::StrokeReport::Outcome;

double forward(const MotionSample& sample)
{
    return -sample.rotation.x;
}

double length(const MotionSample::Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Gravity limits of the posture at the start and at the end of a stroke.
constexpr double uprightY = -0.4;
constexpr double sidewaysX = 0.5;
constexpr double facingZ = 0.4;
constexpr double raisedY = -0.9;
constexpr double raisedSidewaysX = 0.4;
constexpr double sharpEndY = 0.75;
constexpr double gentleEndY = -0.2;
/// Below this much gravity in the y-z plane the backward acceleration cannot be told.
constexpr double leastTiltGravity = 0.2;

} // namespace

std::optional<FlickDetector::Event> FlickDetector::feed(const MotionSample& sample)
{
    const double t = sample.time;
    if (!std::isfinite(t))
        return std::nullopt;
    if (!firstTime_) {
        firstTime_ = t;
        return std::nullopt;
    }
    if (t - *firstTime_ < warmup)
        return std::nullopt;
    if (!history_.empty()) {
        const double dt = t - history_.back().time;
        if (dt <= 0)
            return std::nullopt;
        // The turn is summed from sample to sample, so a stroke cannot be measured across a gap.
        // lastFire_ stays, so the cooldown still holds.
        if (dt > maxGap) {
            history_.clear();
            pulse_.reset();
        }
    }
    history_.push_back(sample);
    const auto stale = std::ranges::find_if(history_, [&](const MotionSample& s) { return t - s.time <= kept; });
    history_.erase(history_.begin(), stale);

    const double r = forward(sample);
    if (r < low) {
        pulse_.reset();
        return std::nullopt;
    }
    if (!pulse_)
        pulse_ = Pulse{};
    Pulse& pulse = *pulse_;
    pulse.peak = std::max(pulse.peak, r);
    for (auto [level, rate] : {std::pair{&pulse.gentle, gentleRotation}, std::pair{&pulse.sharp, sharpRotation}}) {
        if (r >= rate) {
            if (!level->since)
                level->since = t;
            // Measures from the first to the latest sample of a run, so one sample alone gives 0;
            // held keeps the longest run after the rate drops.
            level->held = std::max(level->held, t - *level->since);
        } else {
            level->since.reset();
        }
    }
    if (pulse.judged || pulse.gentle.held < hold)
        return std::nullopt;
    const bool sharp = pulse.sharp.held >= hold;

    // With a peak of 8 the stroke ends once the rate is 4 or less. Being marked judged, the pulse
    // gets no second verdict; that takes a new pulse, after the rate has fallen below low.
    if (r <= brake * pulse.peak) {
        const StrokeReport report = judge(sharp, true, pulse.peak);
        lastStroke_ = report;
        pulse.judged = true;
        if (report.outcome != Outcome::flick)
            return std::nullopt;
        lastFire_ = t;
        // A peak of 6 gives (6 - 3) / (9 - 3) = 0.5.
        const double strength = (pulse.peak - gentleRotation) / (fullRotation - gentleRotation);
        return Flick{std::clamp(strength, 0.0, 1.0), report.start};
    }
    if (pulse.announced)
        return std::nullopt;
    // A refusal is not stored, so a later sample may still bring the announcement, at most once
    // per pulse.
    if (judge(sharp, false, pulse.peak).outcome != Outcome::flick)
        return std::nullopt;
    pulse.announced = true;
    return WindUp{};
}

void FlickDetector::reset()
{
    firstTime_.reset();
    history_.clear();
    pulse_.reset();
    lastFire_ = -std::numeric_limits<double>::infinity();
}

FlickDetector::StrokeReport FlickDetector::judge(bool sharp, bool final, double peak) const
{
    const auto& h = history_;
    const std::ptrdiff_t n = std::ssize(h);

    // The start is the newest sample before the current one that ran below the pulse's rate.
    std::ptrdiff_t startIndex = 0;
    bool hasStroke = false;
    for (std::ptrdiff_t i = n - 2; i >= 0; --i) {
        if (forward(h[i]) < low) {
            startIndex = i;
            hasStroke = true;
            break;
        }
    }
    const MotionSample& startSample = h[startIndex];

    StrokeReport report;
    report.start = startSample.time;
    report.end = h[n - 1].time;
    report.peak = peak;
    report.sharp = sharp;
    MotionSample::Vector turn;
    for (std::ptrdiff_t i = startIndex + 1; i < n; ++i) {
        const double dt = h[i].time - h[i - 1].time;
        turn.x += dt * h[i].rotation.x;
        turn.y += dt * h[i].rotation.y;
        turn.z += dt * h[i].rotation.z;
    }
    report.angle = -turn.x;
    const double turned = length(turn);
    // A turn of (-0.8, 0.6, 0) has length 1 and purity 0.8, below the 0.85 asked for.
    report.purity = turned == 0 ? 0.0 : report.angle / turned;

    auto decided = [&](Outcome outcome) {
        report.outcome = outcome;
        return report;
    };

    const MotionSample::Vector& g = startSample.gravity;
    if (!(g.y <= uprightY && std::abs(g.x) <= sidewaysX && g.z <= facingZ))
        return decided(Outcome::badPosture);
    if (!sharp && !(g.y <= raisedY && std::abs(g.x) <= raisedSidewaysX))
        return decided(Outcome::notRaised);

    if (!hasStroke)
        return decided(Outcome::notCalm);
    // The calm point: the newest sample before the stroke that is still, or that creeps too long before it.
    std::optional<std::ptrdiff_t> calmIndex;
    // From a start at 2.00 s, a creep of 0.5 rad/s back to 1.95 s is skipped, and a rate of 0.1 at
    // 1.94 s becomes the calm point.
    for (std::ptrdiff_t i = startIndex; i >= 0; --i) {
        if (forward(h[i]) < creep || report.start - h[i].time > leadIn) {
            calmIndex = i;
            break;
        }
    }
    if (!calmIndex)
        return decided(Outcome::notCalm);
    const double calmTime = h[*calmIndex].time;
    if (calmTime - h[0].time < quiet)
        return decided(Outcome::notCalm);
    for (std::ptrdiff_t i = 0; i <= *calmIndex; ++i) {
        const MotionSample& s = h[i];
        if (calmTime - s.time > quiet)
            continue;
        // forward is bounded on one side only; a fast backward turn is left to the next loop.
        const bool still = std::hypot(s.rotation.y, s.rotation.z) < calmRotation && forward(s) < calmRotation
                           && length(s.acceleration) < calmAcceleration;
        if (!still)
            return decided(Outcome::notCalm);
    }
    for (std::ptrdiff_t i = 0; i <= *calmIndex; ++i) {
        const MotionSample& s = h[i];
        if (calmTime - s.time > backwardWindow)
            continue;
        if (s.rotation.x >= backwardRotation)
            return decided(Outcome::afterBackward);
        const double m = std::hypot(s.gravity.y, s.gravity.z);
        // The acceleration across gravity in the y-z plane. With gravity (0, -1, 0) it equals
        // acceleration.z, a push toward the user.
        const double back =
            m > leastTiltGravity ? (s.acceleration.y * s.gravity.z - s.gravity.y * s.acceleration.z) / m : 0.0;
        if (back >= backwardAcceleration)
            return decided(Outcome::afterBackward);
    }

    if (report.end - lastFire_ < cooldown)
        return decided(Outcome::tooSoon);
    const double strokeLength = report.end - report.start;
    // The stroke is still growing, so its least length, shape and end posture cannot be tested
    // yet; only excess length already rules it out.
    if (!final)
        return decided(strokeLength > duration.upper ? Outcome::tooLong : Outcome::flick);
    if (strokeLength < duration.lower)
        return decided(Outcome::tooShort);
    if (strokeLength > duration.upper)
        return decided(Outcome::tooLong);
    if (report.angle < minAngle || report.angle > (sharp ? maxSharpAngle : maxGentleAngle) || report.purity < purity)
        return decided(Outcome::wrongShape);
    // Gravity y rises from -1 as the top edge tips over, and a sharp stroke may tip further than a
    // gentle one.
    if (h[n - 1].gravity.y > (sharp ? sharpEndY : gentleEndY))
        return decided(Outcome::endedLow);
    return decided(Outcome::flick);
}

} // namespace plivok
