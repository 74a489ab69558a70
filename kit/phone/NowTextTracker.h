#pragma once

#include "kit/phone/NowLine.h"

#include <QString>

#include <limits>
#include <optional>
#include <span>

namespace plivok {

/// The text preview of the camera carried from frame to frame: offered once two frames in a row bring a
/// text, replaced by each newer text, withdrawn after a while without any.
class NowTextTracker {
public:
    /// Least letters in the confident lines for a text to exist.
    static constexpr int minLetters = 6;
    static constexpr double minConfidence = 0.4;
    static constexpr int showStreak = 2;
    static constexpr double lostAfter = 1.2;

    /// The readable text of one frame's confident lines, or nothing.
    [[nodiscard]] static std::optional<QString> text(std::span<const NowLine> lines);

    /// Takes one frame's lines; true when the preview changed.
    bool update(std::span<const NowLine> lines, double now);
    /// Uses the text of `lines` at once; true when the preview changed.
    bool show(std::span<const NowLine> lines);
    void reset();

    [[nodiscard]] const std::optional<QString>& preview() const { return preview_; }
    [[nodiscard]] int streak() const { return streak_; }
    [[nodiscard]] double lastSeen() const { return lastSeen_; }

    friend bool operator==(const NowTextTracker&, const NowTextTracker&) = default;

private:
    std::optional<QString> preview_;
    int streak_ = 0;
    double lastSeen_ = -std::numeric_limits<double>::infinity();
};

} // namespace plivok
