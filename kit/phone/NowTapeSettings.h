#pragma once

#include <cstdint>

namespace plivok {

/// How the camera tape records: the camera's frame rate, the bits each pixel gets per frame, the longest
/// time between two key frames and the seconds kept. Every value is checked when the settings are made.
class NowTapeSettings {
public:
    /// 30 frames a second, 0.12 bits per pixel, a key frame at least every 0.5 s, 5 s kept.
    [[nodiscard]] static NowTapeSettings standard();
    /// Throws NowTapeError (badSettings) unless the rate, the bits per pixel and the interval are finite
    /// and above 0, the span finite and not below 0, the interval holds a countable number of frames, and a
    /// single pixel has a bit rate that fits.
    [[nodiscard]] static NowTapeSettings make(double fps, double bitsPerPixel, double keyInterval, double span);

    [[nodiscard]] double fps() const { return fps_; }
    [[nodiscard]] double bitsPerPixel() const { return bitsPerPixel_; }
    [[nodiscard]] double keyInterval() const { return keyInterval_; }
    [[nodiscard]] double span() const { return span_; }

    /// The longest run of frames between two key frames: the interval's frames, rounded, at least 1.
    [[nodiscard]] std::int32_t keyFrames() const;
    /// The average bits per second for frames of this size. Throws NowTapeError (badSize) when the size is
    /// negative or the figure does not fit a 64-bit integer.
    [[nodiscard]] std::int64_t bitRate(std::int64_t width, std::int64_t height) const;
    /// The bytes the ring is expected to hold at most: one span and one group at the average bit rate.
    /// Same failures as bitRate.
    [[nodiscard]] std::int64_t expectedBytes(std::int64_t width, std::int64_t height) const;

    friend bool operator==(const NowTapeSettings&, const NowTapeSettings&) = default;

private:
    NowTapeSettings(double fps, double bitsPerPixel, double keyInterval, double span)
        : fps_(fps), bitsPerPixel_(bitsPerPixel), keyInterval_(keyInterval), span_(span)
    {
    }

    double fps_;
    double bitsPerPixel_;
    double keyInterval_;
    double span_;
};

} // namespace plivok
