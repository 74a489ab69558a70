#pragma once

#include "kit/phone/NowQuad.h"

#include <limits>
#include <optional>

namespace plivok {

/// The page outline carried from camera frame to camera frame: it appears after a few steady detections,
/// follows the page smoothly, jumps when the page moves far, and goes when no page has been seen for a
/// while. A page set aside stays tracked but is not visible.
class NowPageTracker {
public:
    /// Least area of a detection that may start a page.
    static constexpr double showArea = 0.18;
    /// Least area of a detection that keeps a tracked page moving, and that `show` accepts.
    static constexpr double keepArea = 0.13;
    static constexpr int showStreak = 3;
    /// Largest corner distance between two detections in a row that still counts as steady.
    static constexpr double steady = 0.06;
    static constexpr double lostAfter = 0.6;
    /// Share of the way the tracked page moves toward each new detection.
    static constexpr double follow = 0.55;
    /// Beyond this corner distance the tracked page jumps to the detection.
    static constexpr double jump = 0.25;

    /// The outline to draw.
    [[nodiscard]] std::optional<NowQuad> visible() const { return isAside_ ? std::nullopt : shown_; }
    /// Takes this frame's detection, if any; true when the visible outline changed.
    bool update(const std::optional<NowQuad>& detected, double now);
    /// Tracks `outline` at once, or lets the page go when it is unusable; true when the visible outline changed.
    bool show(const std::optional<NowQuad>& outline);
    /// Hides a tracked page while tracking goes on.
    void setAside();
    void reset();

    [[nodiscard]] const std::optional<NowQuad>& shown() const { return shown_; }
    [[nodiscard]] bool isAside() const { return isAside_; }
    [[nodiscard]] const std::optional<NowQuad>& candidate() const { return candidate_; }
    [[nodiscard]] int streak() const { return streak_; }
    [[nodiscard]] double lastSeen() const { return lastSeen_; }

    friend bool operator==(const NowPageTracker&, const NowPageTracker&) = default;

private:
    [[nodiscard]] bool changedFrom(const std::optional<NowQuad>& before, bool wasAside) const;

    std::optional<NowQuad> shown_;
    bool isAside_ = false;
    std::optional<NowQuad> candidate_;
    int streak_ = 0;
    double lastSeen_ = -std::numeric_limits<double>::infinity();
};

} // namespace plivok
