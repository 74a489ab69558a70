#pragma once

#include <QPointF>
#include <QString>

#include <optional>
#include <span>

namespace plivok {

/// Whether a fling upward points at one of several other targets rather than the one straight ahead.
namespace ThrowAim {

struct Aim {
    QString id;
    double x = 0;
    double y = 0;
    friend bool operator==(const Aim&, const Aim&) = default;
};

/// Shorter flings are taps, not throws.
inline constexpr double shortestFling = 24;

/// The id of the aim the fling `vector` from `origin` points at, or nothing for the target `ahead`. An aim
/// wins only when the fling deviates from straight ahead by clearly more than it deviates from the aim;
/// of several, the nearest in angle, the earlier on a tie.
[[nodiscard]] std::optional<QString> choose(std::span<const Aim> among, QPointF vector, QPointF origin, QPointF ahead);

} // namespace ThrowAim

} // namespace plivok
