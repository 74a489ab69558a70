/*
 * Computes the tag's resting places, animations and countdown as functions of a phase, a few times
 * and the reduced-motion flag. Springs move the tag down and shift the rows below; Bézier curves
 * drive the phase changes. With reduced motion, short easings replace both.
 */
#include "app/menu/TagRules.h"

#include "app/ui/Spring.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plivok::TagRules {

namespace {

/// The tag coming down overshoots and swings a little before it settles.
constexpr Spring drop{0.38, 0.55, 0};
/// The rows under the tag make room without overshoot.
constexpr Spring room{0.3, 1.0, 0};

// QEasingCurve takes a plain function pointer that can carry no state, so the spring is a template
// argument. Progress 0 to 1 is stretched over the settling time, and the end is pinned to exactly
// 1.
template <const Spring& spring>
qreal follow(qreal progress)
{
    static const double seconds = spring.settlingTime();
    return progress >= 1 ? 1 : spring.value(progress * seconds);
}

template <const Spring& spring>
Motion springMotion()
{
    // Rounded up to whole milliseconds, so the animation is not shorter than the spring's settling
    // time.
    QEasingCurve curve;
    curve.setCustomType(&follow<spring>);
    return {int(std::ceil(spring.settlingTime() * 1000)), curve};
}

Motion bezier(int milliseconds, double x1, double y1, double x2, double y2)
{
    QEasingCurve curve{QEasingCurve::BezierSpline};
    curve.addCubicBezierSegment({x1, y1}, {x2, y2}, {1, 1});
    return {milliseconds, curve};
}

Motion easeOut(int milliseconds)
{
    return bezier(milliseconds, 0, 0, 0.58, 1);
}

Motion easeInOut(int milliseconds)
{
    return bezier(milliseconds, 0.42, 0, 0.58, 1);
}

} // namespace

Hang hang(Phase phase, bool lowered, bool reduceMotion)
{
    const Hang resting{0, 0, 1};
    const Hang hidden{0, 0, 0};
    // At -62 the card, 50 high, ends at -12, exactly the reachAbove limit where it is cut off.
    const Hang above{-62, 0, 1};
    if (!lowered)
        return reduceMotion ? hidden : above;
    switch (phase) {
    case Phase::sending:
    case Phase::waiting:
    case Phase::declined:
    case Phase::failed:
        return resting;
    case Phase::answered:
        return reduceMotion ? hidden : above;
    case Phase::falling:
        return reduceMotion ? hidden : Hang{110, 7, 0};
    case Phase::gone:
        break;
    }
    return hidden;
}

double stringHeight(double y, Phase phase)
{
    return phase == Phase::falling ? 0 : std::max(0.0, y + eyeletY - stringTop);
}

Motion lowering(bool reduceMotion)
{
    return reduceMotion ? easeOut(200) : springMotion<drop>();
}

Motion cardMotion(Phase phase, bool reduceMotion)
{
    // Tested before the phases, so reduced motion gives every phase the same 300 ms.
    if (reduceMotion)
        return easeInOut(300);
    // Both exits start flat and end steep, so the card gathers speed as it leaves.
    if (phase == Phase::answered)
        return bezier(340, 0.5, 0, 0.9, 0.5);
    if (phase == Phase::falling)
        return bezier(420, 0.55, 0, 1, 0.45);
    return easeInOut(400);
}

Motion stringMotion(Phase phase, bool reduceMotion)
{
    if (!reduceMotion && phase == Phase::falling)
        return easeOut(140);
    return cardMotion(phase, reduceMotion);
}

Motion reflow(bool reduceMotion)
{
    return reduceMotion ? easeInOut(150) : springMotion<room>();
}

bool cancellable(Phase phase)
{
    return phase == Phase::sending || phase == Phase::waiting;
}

QString title(const MacLinka::Tag& tag)
{
    return tag.notice.value_or(tag.note.text);
}

Duration tick(UnixTime sent, UnixTime deadline)
{
    const double whole = deadline.seconds - sent.seconds;
    // A request of no time at all, or of a time that is not a number, still ticks at the fastest pace.
    const double seconds = whole >= 1 ? std::clamp(whole / (40 * std::numbers::pi), 0.25, 4.0) : 0.25;
    // A request of 120 s gives 0.955 s, thus 955 ms; one of 600 s would give 4.77 s and is held to
    // 4000 ms.
    return Duration{std::llround(seconds * 1000)};
}

double remaining(const MacLinka::Tag& tag, UnixTime at)
{
    const double whole = tag.deadline.seconds - tag.sent.seconds;
    // Written as a negation so that a NaN length also ends here, before the division.
    if (!cancellable(tag.phase) || !(whole > 0))
        return 0;
    // Sent at 100 with the deadline at 220, a request has 30 / 120 = 0.25 left at 190.
    return std::clamp((tag.deadline.seconds - at.seconds) / whole, 0.0, 1.0);
}

} // namespace plivok::TagRules
