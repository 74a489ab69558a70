#pragma once

#include "kit/media/helper/ImageFile.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <span>

namespace plivok {

// The lossless copies behind ImageCodecs::copyWithoutMetadata, one file per format family. Each leaves
// the copy on the disk and gives true, or gives false; the caller removes `out`.

/// A single JPEG image with its coefficients carried over, holding only `exif` and the colour profile.
[[nodiscard]] bool copyJPEG(std::span<const uint8_t> bytes, const QByteArray& exif, const QByteArray& icc,
                            const std::filesystem::path& out);
/// A multi-picture JPEG, image by image, joined again behind an index that points at the copies.
[[nodiscard]] bool copyJPEGImages(const ImageSource& source, std::span<const uint8_t> bytes, const QByteArray& exif,
                                  const std::filesystem::path& out);
/// A HEIF or AVIF photo kept at box level, its metadata items written over.
[[nodiscard]] bool copyHEIF(const ImageSource& source, std::span<const uint8_t> bytes, const QByteArray& exif,
                            const std::filesystem::path& out);

} // namespace plivok
