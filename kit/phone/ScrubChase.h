#pragma once

#include <optional>

namespace plivok {

/// Turns the positions of a scrubbing finger into seeks of a video player: at most one seek in flight, a
/// tolerance that grows with the scrub's speed, and a learned cost of exact seeks forward and backward.
/// The owner performs every seek it is answered, reports each one's landing, settles when the finger
/// stops, and resets when the player moved by other means. Times are seconds.
struct ScrubChase {
    struct Seek {
        double time = 0;
        double tolerance = 0; ///< seconds the player may land away from `time`; 0 is exact
        [[nodiscard]] bool isExact() const { return tolerance == 0; }
        friend bool operator==(const Seek&, const Seek&) = default;
    };

    /// What the owner should do now.
    struct Next {
        enum class Kind {
            seek,   ///< ask the player for `target`
            linger, ///< keep the frame shown, do not seek
            none,   ///< nothing to do
        };
        Kind kind = Kind::none;
        Seek target; ///< only for a seek

        static Next seekTo(Seek target) { return {Kind::seek, target}; }
        static Next linger() { return {Kind::linger, {}}; }
        static Next none() { return {}; }
        friend bool operator==(const Next& a, const Next& b)
        {
            return a.kind == b.kind && (a.kind != Kind::seek || a.target == b.target);
        }
    };

    struct Shown {
        double time = 0;
        bool exact = false; ///< the frame shown is known to be the one at `time`
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    Next scrub(double position, double speed);
    /// A seek finished at `position` (when the player tells) after `took` seconds.
    Next landed(std::optional<double> position, double took);
    /// The finger stopped: the exact frame is wanted.
    Next settle();
    /// The player shows `shown` exactly, or something unknown, after moving by other means.
    void reset(std::optional<double> shown);

    [[nodiscard]] double cost(bool back) const { return back ? costBack : costAhead; }
    [[nodiscard]] bool isFlying() const { return flying.has_value(); }
    [[nodiscard]] bool isCaughtUp() const;

    double frame = 1.0 / 30; ///< positions closer than half of this are the same frame
    double costAhead = 0.08;
    double costBack = 0.08;
    std::optional<double> latest;  ///< the newest position scrubbed to
    std::optional<double> waiting; ///< the speed of a scrub that came while a seek flew
    std::optional<Seek> flying;
    bool flyingBack = false;
    std::optional<Shown> shown;

    friend bool operator==(const ScrubChase&, const ScrubChase&) = default;

private:
    [[nodiscard]] Next decide(double speed);
    [[nodiscard]] Next start(double tolerance);
    /// The frame shown is exactly the latest position.
    [[nodiscard]] bool showsLatest() const;
};

} // namespace plivok
