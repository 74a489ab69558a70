#pragma once

#include "kit/phone/NowCodecs.h"
#include "kit/phone/NowRing.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace plivok {

/// The ring of the camera tape: compressed frames shared by reference.
using NowTapeRing = NowRing<std::shared_ptr<const NowSample>>;

/// The last seconds of the camera as they were when taken: a copy of the tape's ring, sharing its frames,
/// with the stream's format. A value, usable on any thread while the tape records on.
class NowClip {
public:
    NowClip(NowTapeRing ring, std::shared_ptr<const NowFormat> format, double frameDuration)
        : ring_(std::move(ring)), format_(std::move(format)), frameDuration_(frameDuration)
    {
    }

    [[nodiscard]] const NowTapeRing& ring() const { return ring_; }
    [[nodiscard]] const std::deque<NowTapeRing::Frame>& frames() const { return ring_.frames(); }
    [[nodiscard]] const NowFormat& format() const { return *format_; }
    [[nodiscard]] const std::shared_ptr<const NowFormat>& sharedFormat() const { return format_; }
    /// The nominal length of one frame in seconds.
    [[nodiscard]] double frameDuration() const { return frameDuration_; }

    [[nodiscard]] std::ptrdiff_t count() const { return std::ptrdiff_t(ring_.frames().size()); }
    /// 0 when the clip has no frames.
    [[nodiscard]] double start() const { return ring_.start().value_or(0); }
    [[nodiscard]] double end() const { return ring_.end().value_or(0); }
    [[nodiscard]] double duration() const { return ring_.duration(); }
    [[nodiscard]] std::int32_t width() const { return format_->width; }
    [[nodiscard]] std::int32_t height() const { return format_->height; }

    /// The time of frame `index`. Throws NowTapeError (outsideClip) for an index that is not the clip's.
    [[nodiscard]] double time(std::ptrdiff_t index) const;
    /// The time of frame `index` after the first frame; same failure.
    [[nodiscard]] double offset(std::ptrdiff_t index) const;
    /// The frame nearest to `start` + the offset, the earlier of two as near; 0 when the clip has no frames.
    [[nodiscard]] std::ptrdiff_t index(double nearOffset) const;

private:
    NowTapeRing ring_;
    std::shared_ptr<const NowFormat> format_;
    double frameDuration_;
};

} // namespace plivok
