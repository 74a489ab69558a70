#pragma once

#include <cstdint>
#include <span>

/// How sharp a camera frame is, measured on its 8-bit grey plane.
namespace plivok::NowSharpness {

/// The largest side of a measured square patch, in pixels.
inline constexpr std::int64_t side = 96;

/// The variance of the 4-neighbour Laplacian, averaged over five square patches (the centre and the four
/// points three tenths of the way in from each corner), so a frame of any size costs at most five 96 × 96
/// patches and nothing is allocated. `rowBytes` is the distance between the starts of two rows; bytes past a
/// row's width are never read. 0 for a plane too small for an 8-pixel patch and for one whose bytes do not
/// hold `height` rows of `rowBytes` (the last one `width` long), or whose rows are shorter than `width`.
[[nodiscard]] double measure(std::span<const std::uint8_t> plane, std::int64_t width, std::int64_t height,
                             std::int64_t rowBytes);

} // namespace plivok::NowSharpness
