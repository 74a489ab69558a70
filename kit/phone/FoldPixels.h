#pragma once

#include "kit/phone/Fold.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace plivok {

/// Reading a folded image's pixels: the buffer check, premultiplied colour, and the grey bitmap of a
/// profile resampled with a box filter (each output pixel the area-weighted mean of the input it covers).
namespace FoldPixels {

/// The buffer holds every row the width, height and stride promise.
[[nodiscard]] bool consistent(const Fold::Image& image);
/// Red, green and blue of a pixel, premultiplied by its alpha as an 8-bit bitmap with alpha keeps them.
[[nodiscard]] std::array<int, 3> premultiplied(const Fold::Image& image, int x, int y);
/// The image drawn over black into `width` × `height` grey bytes, row after row, scaled to fill them.
/// Nothing when the image is not consistent or the size is not positive.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> grey(const Fold::Image& image, int width, int height);

} // namespace FoldPixels

} // namespace plivok
