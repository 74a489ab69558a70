#pragma once

#include "kit/media/Bytes.h"
#include "kit/media/CleanOutput.h"

#include <QByteArray>

#include <array>
#include <string_view>

namespace plivok {

/// Removes metadata from WebP files without decoding: image, alpha, animation and colour-profile chunks
/// stay, Exif is reduced, XMP filtered, and the feature flags and the RIFF size follow what is left.
namespace CleanWebP {

inline constexpr std::array<std::string_view, 7> keptChunkTypes{"VP8 ", "VP8L", "VP8X", "ALPH", "ANIM", "ANMF", "ICCP"};

/// Always the assembled case. Throws CleanError.
CleanOutput clean(ByteView data);
/// Type, little-endian size, data, and a pad byte when the size is odd.
QByteArray chunkBytes(std::string_view type, ByteView data);

} // namespace CleanWebP
} // namespace plivok
