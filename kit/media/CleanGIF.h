#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/CleanOutput.h"

#include <array>
#include <string_view>

namespace plivok {

/// Removes comments, plain-text extensions and foreign application data (XMP and the like) from GIF files,
/// still or animated, without touching image data: the output is the input with blocks cut out and nothing after the
/// trailer.
namespace CleanGIF {

/// Application extensions that survive: loop counts and an embedded colour profile.
inline constexpr std::array<std::string_view, 3> keptApplications{"NETSCAPE2.0", "ANIMEXTS1.0", "ICCRGBG1012"};

/// Always the assembled case, of source ranges only. Throws CleanError; a truncated file is refused.
CleanOutput clean(ByteView data);
/// The offset just past the zero-length terminator of the sub-block chain that starts at `from`.
std::int64_t skipSubBlocks(ByteView data, std::int64_t from);

} // namespace CleanGIF
} // namespace plivok
