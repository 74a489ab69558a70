#pragma once

#include "base/Clock.h"

#include <QPointF>
#include <QRectF>

#include <deque>
#include <optional>

namespace plivok {

/// Where the pointer goes while something sendable is dragged near the icon: whether the landing
/// popover should open, because the pointer is close or moving fast towards the icon, and whether an
/// open one may close. Distances in logical pixels, times in seconds of uptime.
class PlivTracking {
public:
    static constexpr double near = 220;
    static constexpr double away = 320;
    /// The popover's own window counts as this much larger.
    static constexpr double margin = 24;
    static constexpr double kept = 0.1;
    static constexpr double lookAhead = 0.35;
    static constexpr double fast = 105;
    static constexpr double minimumOpen = 0.6;

    /// Forgets the path, as when tracking starts again.
    void reset() { trail_.clear(); }
    /// Adds the pointer's place at `now`, keeping only the last tenth of a second.
    void sample(double now, QPointF cursor);

    /// The pointer, on its path so far, is about to pass within reach of `centre`.
    [[nodiscard]] bool heading(double now, QPointF centre) const;
    /// The closed popover should open now.
    [[nodiscard]] bool opens(double now, QPointF centre) const;
    /// The open popover, shown since `shownAt` in `window` (none while it has no place yet), may close.
    [[nodiscard]] bool closes(double now, QPointF centre, std::optional<QRectF> window, double shownAt) const;

private:
    struct Sample {
        double time;
        QPointF at;
    };
    std::deque<Sample> trail_;
};

} // namespace plivok
