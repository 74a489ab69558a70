#pragma once

#include "kit/media/FileType.h"
#include "kit/media/helper/ExifTags.h"

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// What the image codecs report of one image in a file.
struct ImageMeta {
    int64_t width = 0;
    int64_t height = 0;
    std::optional<int> orientation;
    ExifFacts exif;       ///< from the Exif block, or the file's own tags for a TIFF
    QByteArray exifBlock; ///< the Exif block itself, a TIFF structure, where the file has one
    QByteArray xmp;
    QByteArray icc;
    bool iptc = false;
};

/// An image file as the codecs see it: its type, sniffed from its bytes, and each of its images.
struct ImageSource {
    std::filesystem::path path;
    const FileType* type = nullptr;
    std::vector<ImageMeta> images;

    /// The most items a HEIF file may list. The picture library takes time that grows with the square of
    /// their number at every opening; photos hold a few, and a grid of a 200-megapixel camera under a
    /// thousand.
    static constexpr std::int64_t mostItems = 2048;

    /// None when no codec reads the file as an image. `tooLarge`, when given, tells whether it was refused
    /// unread for what reading it would take.
    [[nodiscard]] static std::optional<ImageSource> open(const std::filesystem::path& path, bool* tooLarge = nullptr);
};

/// Decoded 8-bit RGBA pixels, rows top to bottom.
struct Pixels {
    int width = 0;
    int height = 0;
    QByteArray rgba;
    /// True when the codec already turned the picture upright, so the stored orientation no longer applies.
    bool upright = false;
};

class ImageCodecs {
public:
    /// Whether a picture of this size may be held in memory, decoded or as its coefficients. A few bytes can
    /// declare billions of pixels; no camera makes a picture this large, and holding it would take the
    /// machine's memory. Every route that holds a picture asks this, and refuses what it does not pass.
    [[nodiscard]] static bool fitsInMemory(std::int64_t width, std::int64_t height);
    /// The same, for every image of a file.
    [[nodiscard]] static bool fitsInMemory(const ImageSource& source);

    /// The first image, or none when it cannot be decoded.
    [[nodiscard]] static std::optional<Pixels> decode(const ImageSource& source);
    /// Turns the pixels by an Exif orientation.
    [[nodiscard]] static Pixels oriented(const Pixels& pixels, int orientation);
    /// The pixels made to fit `side` on their longer edge, never enlarged.
    [[nodiscard]] static Pixels fitted(const Pixels& pixels, int side);

    /// A JPEG of the pixels (alpha dropped) with the given Exif TIFF block, colour profile and XMP.
    [[nodiscard]] static QByteArray encodeJPEG(const Pixels& pixels, int quality, const QByteArray& exif,
                                               const QByteArray& icc, const QByteArray& xmp = {});
    /// A PNG of the pixels with the given Exif TIFF block and colour profile.
    [[nodiscard]] static QByteArray encodePNG(const Pixels& pixels, const QByteArray& exif, const QByteArray& icc);

    /// A copy of every image without recompressing it, holding only the given Exif block and the
    /// colour profile, on the disk when it returns. False when this format has no such copy or it fails;
    /// the caller removes `out`.
    [[nodiscard]] static bool copyWithoutMetadata(const ImageSource& source, const QByteArray& exif,
                                                  const std::filesystem::path& out);
    /// Where the multi-picture index of a JPEG's primary image begins: the header its offsets count from,
    /// in the first such segment before the scan, found by stepping over the segments.
    [[nodiscard]] static std::optional<std::int64_t> jpegIndexAt(std::span<const uint8_t> bytes);
    /// Whether libjpeg finds coded data for the whole of a JPEG's first image. It may step over stray bytes
    /// and markers, and the data may end inside the last block of a single-scan picture; a file that ends
    /// any earlier has blocks the decoder makes up, which no copy may pass off as the photo.
    [[nodiscard]] static bool jpegCodedWhole(std::span<const uint8_t> bytes);
    /// A new GIF of every frame, with only the loop count, the frame timing and transparency, on the disk
    /// when it returns.
    [[nodiscard]] static bool rewriteGIF(const std::filesystem::path& in, const std::filesystem::path& out);
};

/// Writes the whole buffer; throws std::runtime_error when it cannot.
void writeFile(const std::filesystem::path& path, const QByteArray& data);
/// The same, with the bytes on the disk before it returns: a cleaned copy counts as made only then, and a
/// disk that refuses them late (full, failing) is told here.
void writeFileSynced(const std::filesystem::path& path, const QByteArray& data);
/// Puts on the disk what a library that writes by name wrote to a file. False when the disk refuses it.
[[nodiscard]] bool syncFile(const std::filesystem::path& path);

} // namespace plivok
