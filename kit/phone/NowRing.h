#pragma once

#include "base/Checked.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace plivok {

/// The last seconds of encoded camera frames, kept so that they can be decoded or exported. The ring always
/// begins at a key frame, its times strictly increase, and it sheds whole groups (a key frame and the frames
/// after it up to the next) from its head: after each frame it is the shortest such tail that covers at
/// least `span` seconds, once that much has come. It has no limit in bytes; `bytes` is an account for the
/// owner. A value, changed by one owner at a time.
template <class Payload>
class NowRing {
public:
    struct Frame {
        /// Presentation time in seconds.
        double time = 0;
        /// Decodes without any earlier frame.
        bool isKey = false;
        /// The encoded frame's size.
        std::int64_t bytes = 0;
        Payload payload;
    };

    /// Frame indices from `first` to `last`, both included.
    struct Range {
        std::ptrdiff_t first = 0;
        std::ptrdiff_t last = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    explicit NowRing(double span) : span_(span) {}

    [[nodiscard]] double span() const { return span_; }
    /// Oldest first.
    [[nodiscard]] const std::deque<Frame>& frames() const { return frames_; }
    /// The sum of the frames' bytes.
    [[nodiscard]] std::int64_t bytes() const { return bytes_; }
    /// Frames shed since the ring was made; clearing does not reset it.
    [[nodiscard]] std::int64_t evicted() const { return evicted_; }

    /// Takes the frame in and sheds what the span allows. Refused (false, nothing changed): a first frame
    /// that is no key frame, a frame not later than the last, and a size below 0 or past what the account
    /// can add up.
    bool append(Frame frame)
    {
        if (frames_.empty() ? !frame.isKey : !(frame.time > frames_.back().time))
            return false;
        if (frame.bytes < 0)
            return false;
        try {
            bytes_ = checkedAdd(bytes_, frame.bytes);
        } catch (const ArithmeticError&) {
            return false;
        }
        frames_.push_back(std::move(frame));
        trim();
        return true;
    }

    void clear()
    {
        frames_.clear();
        bytes_ = 0;
    }

    [[nodiscard]] bool isEmpty() const { return frames_.empty(); }
    [[nodiscard]] std::optional<double> start() const
    {
        return frames_.empty() ? std::nullopt : std::optional(frames_.front().time);
    }
    [[nodiscard]] std::optional<double> end() const
    {
        return frames_.empty() ? std::nullopt : std::optional(frames_.back().time);
    }
    /// 0 for an empty ring.
    [[nodiscard]] double duration() const { return frames_.empty() ? 0 : frames_.back().time - frames_.front().time; }

    /// The nearest key frame at or before the index, which is first brought into the ring; -1 for an
    /// empty ring.
    [[nodiscard]] std::ptrdiff_t keyIndex(std::ptrdiff_t atOrBefore) const
    {
        const auto count = std::ptrdiff_t(frames_.size());
        std::ptrdiff_t at = std::max<std::ptrdiff_t>(0, std::min(atOrBefore, count - 1));
        // The first frame is always a key frame.
        while (at > 0 && !frames_[std::size_t(at)].isKey)
            --at;
        return count == 0 ? -1 : at;
    }

    /// The frame closest in time, the earlier of two as close; nothing for an empty ring.
    [[nodiscard]] std::optional<std::ptrdiff_t> nearest(double time) const
    {
        if (frames_.empty())
            return std::nullopt;
        std::ptrdiff_t lo = 0;
        std::ptrdiff_t hi = std::ptrdiff_t(frames_.size()) - 1;
        while (lo < hi) {
            const std::ptrdiff_t mid = (lo + hi) / 2;
            if (time <= timeAt(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == 0)
            return 0;
        return std::abs(timeAt(lo) - time) >= std::abs(timeAt(lo - 1) - time) ? lo - 1 : lo;
    }

    /// The frames to decode, in order, to show frame `to`: on from `after`, the frame shown last, when it
    /// is of the same group and earlier; else from the group's key frame. Nothing when `to` is no index of
    /// the ring.
    [[nodiscard]] std::optional<Range> decodeRange(std::ptrdiff_t to, std::optional<std::ptrdiff_t> after) const
    {
        if (to < 0 || to >= std::ptrdiff_t(frames_.size()))
            return std::nullopt;
        const std::ptrdiff_t key = keyIndex(to);
        if (after && *after < to && *after >= key)
            return Range{*after + 1, to};
        return Range{key, to};
    }

private:
    [[nodiscard]] double timeAt(std::ptrdiff_t index) const { return frames_[std::size_t(index)].time; }

    void trim()
    {
        const double last = frames_.back().time;
        for (;;) {
            std::size_t next = 1;
            while (next < frames_.size() && !frames_[next].isKey)
                ++next;
            if (next >= frames_.size() || !(last - frames_[next].time >= span_))
                return;
            for (std::size_t i = 0; i < next; ++i) {
                bytes_ -= frames_.front().bytes;
                frames_.pop_front();
            }
            evicted_ += std::int64_t(next);
        }
    }

    double span_;
    std::deque<Frame> frames_;
    std::int64_t bytes_ = 0;
    std::int64_t evicted_ = 0;
};

} // namespace plivok
