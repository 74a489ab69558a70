#pragma once

#include "kit/media/helper/ImageFile.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace plivok {

// What each format, in a file of its own, gives ImageSource::open, ImageCodecs::decode and the lossless
// copies behind ImageCodecs::copyWithoutMetadata. A copy leaves its file on the disk and gives true, or
// gives false; the caller removes `out`.

/// A single JPEG image with its coefficients carried over, holding only `exif` and the colour profile.
[[nodiscard]] bool copyJPEG(std::span<const uint8_t> bytes, const QByteArray& exif, const QByteArray& icc,
                            const std::filesystem::path& out);
/// A multi-picture JPEG, image by image, joined again behind an index that points at the copies.
[[nodiscard]] bool copyJPEGImages(const ImageSource& source, std::span<const uint8_t> bytes, const QByteArray& exif,
                                  const std::filesystem::path& out);
/// A HEIF or AVIF photo kept at box level, its metadata items written over.
[[nodiscard]] bool copyHEIF(const ImageSource& source, std::span<const uint8_t> bytes, const QByteArray& exif,
                            const std::filesystem::path& out);

/// A JPEG XL file's boxes with only its picture's among them, and an Exif box holding `exif` when it is
/// not empty. A bare code stream, which has room for nothing else, as it is.
[[nodiscard]] bool copyJXL(std::span<const uint8_t> bytes, const QByteArray& exif, const std::filesystem::path& out);
/// A JPEG XL file as its code stream's header and its boxes tell it; none when the library cannot read it.
[[nodiscard]] std::optional<ImageSource> openJXL(ImageSource source, std::span<const uint8_t> bytes);

/// A Windows bitmap as its headers tell it, and its pixels where they are stored plainly or by masks.
[[nodiscard]] std::optional<ImageSource> openBMP(ImageSource source, std::span<const uint8_t> bytes);
[[nodiscard]] std::optional<Pixels> decodeBMP(std::span<const uint8_t> bytes);

} // namespace plivok
