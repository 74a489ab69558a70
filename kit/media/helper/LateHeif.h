#pragma once

#include "kit/media/helper/LateLibrary.h"

namespace plivok {

/// libheif, opened at the first HEIF file: loaded, it and the decoders it brings set themselves up, which
/// cost every start of the helper more than cleaning a photo. One set for every file that calls it.
[[nodiscard]] const LateLibraries& heifLibraries();

} // namespace plivok
