/*
 * Checks the recording rates when settings are made and derives the key frame spacing, bit rate
 * and expected memory from them. Arithmetic failures are turned into NowTapeError, so callers meet
 * one type. keyFrames() catches nothing, because make() has already tried the same rounding.
 */
#include "kit/phone/NowTapeSettings.h"

#include "base/Checked.h"
#include "kit/phone/NowTapeError.h"

#include <algorithm>
#include <cmath>

namespace plivok {

NowTapeSettings NowTapeSettings::standard()
{
    // Bypasses the checks in make(), so changed figures must satisfy them by themselves.
    return {30, 0.12, 0.5, 5};
}

NowTapeSettings NowTapeSettings::make(double fps, double bitsPerPixel, double keyInterval, double span)
{
    const auto positive = [](double value) { return std::isfinite(value) && value > 0; };
    if (!positive(fps) || !positive(bitsPerPixel) || !positive(keyInterval) || !std::isfinite(span) || span < 0)
        throw NowTapeError{NowTapeError::Case::badSettings};
    NowTapeSettings settings{fps, bitsPerPixel, keyInterval, span};
    try {
        (void)roundTo<std::int32_t>(fps * keyInterval, Rounding::nearestAwayFromZero);
        // The reciprocal is each frame's length, and the key frame rule's quarter of it.
        if (!std::isfinite(1 / fps))
            throw NowTapeError{NowTapeError::Case::badSettings};
        // Rates whose product has no bit rate for a single pixel have none for any frame.
        (void)roundTo<std::int64_t>(bitsPerPixel * fps, Rounding::towardZero);
    } catch (const ArithmeticError&) {
        throw NowTapeError{NowTapeError::Case::badSettings};
    }
    return settings;
}

std::int32_t NowTapeSettings::keyFrames() const
{
    // 30 fps and 0.5 s give 15; 1 fps and 0.2 s round to 0 and are raised to 1.
    return std::max(roundTo<std::int32_t>(fps_ * keyInterval_, Rounding::nearestAwayFromZero), std::int32_t{1});
}

std::int64_t NowTapeSettings::bitRate(std::int64_t width, std::int64_t height) const
{
    // A side of 0 passes and gives a rate of 0.
    if (width < 0 || height < 0)
        throw NowTapeError{NowTapeError::Case::badSize};
    try {
        const std::int64_t area = checkedMul(width, height);
        // 1920 × 1080 at 30 fps and 0.12 bits gives about 7.46 million bits per second.
        return roundTo<std::int64_t>(bitsPerPixel_ * (fps_ * double(area)), Rounding::towardZero);
    } catch (const ArithmeticError&) {
        throw NowTapeError{NowTapeError::Case::badSize};
    }
}

std::int64_t NowTapeSettings::expectedBytes(std::int64_t width, std::int64_t height) const
{
    const std::int64_t rate = bitRate(width, height);
    try {
        // Whole groups are shed, so up to one key interval is held beyond the span; 0.125 turns
        // bits into bytes. With the standard settings, that 1920 × 1080 rate gives 5.5 s *
        // 933,120, about 5.13 million bytes.
        return roundTo<std::int64_t>((keyInterval_ + span_) * (double(rate) * 0.125), Rounding::towardZero);
    } catch (const ArithmeticError&) {
        throw NowTapeError{NowTapeError::Case::badSize};
    }
}

} // namespace plivok
