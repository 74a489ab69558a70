#pragma once

#include <cstdint>

namespace plivok {

/// The tick marks of a scrubbing scale: minor marks every `unit` seconds, a middle mark every `middle`
/// units (none when 0) and a major mark every `major` units.
class ScrubScale {
public:
    enum class Mark { minor, middle, major };

    /// The scale that suits a span of `span` seconds: finer for short spans, a minute for long ones.
    explicit ScrubScale(double span);
    /// A `major` below 2 is stored as 1. Throws ScrubError for a unit of 0, which no span can be counted in.
    ScrubScale(double unit, int middle, int major);

    /// Units needed to cover `span` seconds; a span that is an exact multiple of the unit gains no extra
    /// mark through rounding. 0 for a span of 0 or less, or one that is not finite. Throws ScrubError
    /// when the count does not fit.
    [[nodiscard]] std::int64_t markCount(double span) const;
    [[nodiscard]] bool isFine() const { return unit_ < 1; }
    [[nodiscard]] Mark mark(std::int64_t index) const;
    /// Seconds of mark `index`; on a fine scale exact to the tenth, so that mark 3 of 0.1 reads 0.3.
    [[nodiscard]] double time(std::int64_t index) const;

    [[nodiscard]] double unit() const { return unit_; }
    /// Every how many units a middle mark stands; 0 for none.
    [[nodiscard]] int middle() const { return middle_; }
    /// Every how many units a major mark stands; at least 1.
    [[nodiscard]] int major() const { return major_; }

    friend bool operator==(const ScrubScale&, const ScrubScale&) = default;

private:
    double unit_ = 1;
    int middle_ = 0;
    int major_ = 1;
};

} // namespace plivok
