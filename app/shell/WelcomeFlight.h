#pragma once

#include <QPointF>

namespace plivok {

/// Where one layer of the flying card stands at one moment.
struct FlightPose {
    QPointF center;
    double scale = 1;
    /// Degrees, clockwise on the screen.
    double rotation = 0;
    double opacity = 1;
    bool operator==(const FlightPose&) const = default;
};

/// The card's flight into the tray: three layers, the card on top and two plain sheets behind it, each
/// setting off a little after the one above, shrinking and tilting on the way, all arriving together.
class WelcomeFlight {
public:
    static constexpr double finalScale = 0.06;
    static constexpr double tilt = 14;
    static constexpr double stagger = 0.12;
    /// Progress runs past 1 so that the last layer, which starts two staggers late, arrives too.
    static constexpr double endProgress = 1 + 2 * stagger;
    static constexpr double seconds = 0.8;

    WelcomeFlight() = delete;

    /// The pose of `layer` (0 on top, clamped to 0...2) at `progress` between the card's centre and
    /// the target's.
    [[nodiscard]] static FlightPose pose(int layer, QPointF from, QPointF to, double progress);
    /// The progress after `elapsed` of the flight's time: quick at first, easing into the target.
    [[nodiscard]] static double progressAt(double elapsed);
    /// How visible a layer of `scale` is: it fades out over its last stretch.
    [[nodiscard]] static double fade(double scale);
};

} // namespace plivok
