#pragma once

#include "kit/media/helper/ImageFile.h"

#include <cstdint>
#include <optional>
#include <span>

namespace plivok {

/// Pictures that no codec of their own reads here but the movie libraries' image decoders do: layered
/// pictures, JPEG 2000, lossless JPEG of the LS kind, TGA, icons, the portable bitmaps, PCX, OpenEXR, FITS and the X
/// window system's dumps, pixmaps and bitmaps. The type comes from the file's bytes, and
/// each type has the one decoder made for it; the size comes from the file's header, read here before any
/// decoder sees it. Their metadata is never read, so none of it can be carried: they are only drawn anew.
namespace StillDecoder {

/// The type these bytes show, when it is one of these; nullptr otherwise.
[[nodiscard]] const FileType* typeOf(std::span<const uint8_t> bytes);
/// One image of the size the header tells; none when it tells none, or a size no route may hold, which
/// sets `tooLarge` when given.
[[nodiscard]] std::optional<ImageSource> open(ImageSource source, std::span<const uint8_t> bytes, bool* tooLarge);
/// The picture as the decoder of its type draws it, or none when it cannot, or draws another size than
/// the header told.
[[nodiscard]] std::optional<Pixels> decode(std::span<const uint8_t> bytes);

} // namespace StillDecoder

} // namespace plivok
