#pragma once

#include "base/Clock.h"
#include "base/UnixTime.h"
#include "capsules/MacLinka.h"

#include <QEasingCurve>
#include <QString>

/// How the hanging tag of a request to a phone is placed, moved and drawn, so that QML only follows
/// what these say. Points, degrees, and y downwards.
namespace plivok::TagRules {

using Phase = MacLinka::Phase;

inline constexpr double cardHeight = 50;
inline constexpr double cornerRadius = 16;
/// The eyelet, punched through the card where the string ends; the ring lies around it.
inline constexpr double eyeletX = 22;
inline constexpr double eyeletY = 25;
inline constexpr double holeDiameter = 7;
inline constexpr double ringSide = 20;
inline constexpr double ringInset = 1.25;
inline constexpr double ringWidth = 2.5;
inline constexpr double stringWidth = 1.5;
/// The string hangs from above the row's top, out of the space over it.
inline constexpr double stringTop = -12;
/// Drawn outside the row: a tag pulled up is cut off this far above it, a falling one this far below.
inline constexpr double reachAbove = 12;
inline constexpr double reachBelow = 200;
/// Space between the tag and what follows it on the main screen.
inline constexpr double gapAfter = 12;

/// Where the card hangs: `y` down from its resting place, `angle` about its top trailing corner.
struct Hang {
    double y = 0;
    double angle = 0;
    double opacity = 1;
    friend bool operator==(const Hang&, const Hang&) = default;
};

/// Not yet `lowered`, it waits above its place, or unseen with reduced motion, which only fades.
[[nodiscard]] Hang hang(Phase phase, bool lowered, bool reduceMotion);
/// The string runs from its top to the eyelet of a card hanging at `y`; a falling card has lost it.
[[nodiscard]] double stringHeight(double y, Phase phase);

/// An animation's length and curve.
struct Motion {
    int milliseconds = 0;
    QEasingCurve curve;
};
/// The tag coming down to its place when it first shows.
[[nodiscard]] Motion lowering(bool reduceMotion);
/// The card moving to a new phase.
[[nodiscard]] Motion cardMotion(Phase phase, bool reduceMotion);
/// The string on a new phase: it goes at once when the card falls.
[[nodiscard]] Motion stringMotion(Phase phase, bool reduceMotion);
/// The rows under the tag moving as it comes and goes.
[[nodiscard]] Motion reflow(bool reduceMotion);

/// Only an open request can be stopped from its tag.
[[nodiscard]] bool cancellable(Phase phase);
/// The refusal or failure once there is one, else what was asked.
[[nodiscard]] QString title(const MacLinka::Tag& tag);
/// How often the ring moves: some 126 steps over the request's time, between a quarter second and four.
[[nodiscard]] Duration tick(UnixTime sent, UnixTime deadline);
/// The share of the request's time left at `at`, 0 to 1; none once it is no longer open.
[[nodiscard]] double remaining(const MacLinka::Tag& tag, UnixTime at);

} // namespace plivok::TagRules
