/*
 * Keeps at most one seek in flight and always aims the next at the newest position, so those
 * passed meanwhile are skipped. A scrub during a flight only leaves its position and speed behind,
 * and the landing decides from them. Every seek handed out must therefore be reported as landed,
 * or no other will start.
 */
#include "kit/phone/ScrubChase.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plivok {

namespace {

/// Faster scrubs accept a frame this many seconds of seeking away; below the least, the seek is exact.
constexpr double leastTolerance = 0.25;
constexpr double mostTolerance = 2;
/// How far an exact seek's duration moves the learned cost.
constexpr double learning = 0.3;
constexpr double cheapestSeek = 0.01;
constexpr double dearestSeek = 0.5;

} // namespace

bool ScrubChase::showsLatest() const
{
    return latest && shown && shown->exact && std::abs(shown->time - *latest) < frame * 0.5;
}

ScrubChase::Next ScrubChase::scrub(double position, double speed)
{
    latest = position;
    if (flying) {
        waiting = speed;
        return Next::none();
    }
    return decide(speed);
}

ScrubChase::Next ScrubChase::decide(double speed)
{
    waiting.reset();
    if (!latest)
        return Next::none();
    const bool back = shown && *latest < shown->time;
    // How far the finger travels during one exact seek: speed 5 at cost 0.08 gives a tolerance of
    // 0.4, while speed 2 gives 0.16, below the least, and seeks exactly.
    const double tau = std::abs(speed) * cost(back);
    // Not a number, from a speed that is not one, asks for the exact frame.
    const double tolerance = tau >= leastTolerance ? std::min(tau, mostTolerance) : 0.0;
    if (!shown)
        return start(tolerance);
    const double distance = std::abs(shown->time - *latest);
    if (tolerance == 0)
        return showsLatest() ? Next::none() : start(tolerance);
    if (distance <= tolerance * 0.5)
        return showsLatest() ? Next::none() : Next::linger();
    return start(tolerance);
}

ScrubChase::Next ScrubChase::start(double tolerance)
{
    // Noted now because landing replaces `shown`, and the cost learned must go to the direction
    // flown.
    flyingBack = shown && shown->time > *latest;
    flying = Seek{*latest, tolerance};
    return Next::seekTo(*flying);
}

ScrubChase::Next ScrubChase::landed(std::optional<double> position, double took)
{
    if (!flying)
        return Next::none();
    const Seek seek = *std::exchange(flying, std::nullopt);
    // Only exact seeks teach the cost: from 0.08, a seek of 0.18 s moves it to 0.11. A duration
    // that is not a number counts as the cheapest.
    if (seek.isExact()) {
        double& learned = flyingBack ? costBack : costAhead;
        learned += learning * (std::fmin(std::fmax(took, cheapestSeek), dearestSeek) - learned);
        shown = Shown{seek.time, true};
    } else {
        const double at = position.value_or(seek.time);
        shown = Shown{at, std::abs(at - seek.time) < frame * 0.5};
    }
    if (waiting)
        return decide(*waiting);
    return !latest || showsLatest() ? Next::none() : Next::linger();
}

// During a flight this starts nothing, and a landing without a waiting scrub will not seek either,
// so it must be called again afterwards.
ScrubChase::Next ScrubChase::settle()
{
    if (flying || !latest || showsLatest())
        return Next::linger();
    waiting.reset();
    return start(0);
}

// A flying seek stays recorded, so scrubs still wait for its landing; the learned costs survive
// too.
void ScrubChase::reset(std::optional<double> position)
{
    latest.reset();
    waiting.reset();
    shown.reset();
    if (position)
        shown = Shown{*position, true};
}

bool ScrubChase::isCaughtUp() const
{
    return !flying && !waiting && (!latest || showsLatest());
}

} // namespace plivok
