#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// A steady transfer rate from observations of cumulative byte counts, with a stalled flag and the
/// time left. The smoothing weighs by time since the last measurement, not by the number of
/// observations, so it behaves alike whether updates come every 10 ms or every second.
class TransferPace {
public:
    struct Sample {
        double time = 0;        ///< seconds on the caller's monotonic clock
        std::int64_t bytes = 0; ///< cumulative
        friend bool operator==(const Sample&, const Sample&) = default;
    };

    static constexpr double window = 5.0;
    static constexpr double shortestSpan = 1.0;
    static constexpr double timeConstant = 2.5;

    /// A byte count or a time below the last one starts the pace afresh: a new transfer, or a counter
    /// or clock that went back.
    void add(std::int64_t bytes, double time);

    /// Bytes per second to show; nothing while stalled or before anything was measured.
    [[nodiscard]] std::optional<double> rate() const;
    /// Seconds for `remaining` more bytes: 0 when nothing remains, nothing when it cannot be told.
    [[nodiscard]] std::optional<double> secondsLeft(std::int64_t remaining) const;
    /// The owner's words for a time left, in steps of 5 seconds below a minute.
    [[nodiscard]] static QString remainingText(double seconds);

    [[nodiscard]] const std::vector<Sample>& samples() const { return samples_; }
    [[nodiscard]] std::optional<double> smoothed() const { return smoothed_; }
    [[nodiscard]] std::optional<double> smoothedAt() const { return smoothedAt_; }
    /// The last measured raw rate was 0 or less.
    [[nodiscard]] bool stalled() const { return stalled_; }

    friend bool operator==(const TransferPace&, const TransferPace&) = default;

private:
    std::vector<Sample> samples_;
    std::optional<double> smoothed_;
    std::optional<double> smoothedAt_;
    bool stalled_ = false;
};

} // namespace plivok
