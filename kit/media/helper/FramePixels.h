#pragma once

#include "kit/media/helper/ImageFile.h"

#include <optional>

struct AVFrame;

namespace plivok {

/// A decoded frame of any pixel format as 8-bit RGBA pixels of its own size; none when it cannot be
/// converted.
[[nodiscard]] std::optional<Pixels> framePixels(const AVFrame& frame);

} // namespace plivok
