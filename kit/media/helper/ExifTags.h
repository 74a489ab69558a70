#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace plivok {

/// What a TIFF structure (an Exif block, or a TIFF file itself) says about one image. Read by our own
/// walker, which shares nothing with the byte-level cleaners, so that it can catch their faults.
struct ExifFacts {
    std::optional<int> orientation;
    std::vector<std::pair<uint16_t, QByteArray>> dates; ///< the capture dates that are kept, as stored
    std::vector<uint16_t> forbidden;                    ///< make, model, owner, serial and similar tags found
    bool gps = false;
    bool iptc = false;
    std::optional<QByteArray> makerNote;
    QByteArray xmp;
    QByteArray icc;
    int64_t width = 0;
    int64_t height = 0;
    int ifdCount = 0; ///< images in the main chain
};

class ExifTags {
public:
    /// None when the structure cannot be read. `index` picks the image in the main chain.
    [[nodiscard]] static std::optional<ExifFacts> read(std::span<const uint8_t> tiff, int index = 0);
    /// Every image of the main chain, from one walk of it; none when any cannot be read.
    [[nodiscard]] static std::optional<std::vector<ExifFacts>> readAll(std::span<const uint8_t> tiff);
    /// A big-endian TIFF structure holding only the orientation and the capture dates given; empty when
    /// there is nothing to hold.
    [[nodiscard]] static QByteArray minimal(std::optional<int> orientation,
                                            const std::vector<std::pair<uint16_t, QByteArray>>& dates);
    /// Sets the first image's orientation tag, where there is one, to `value`.
    static void setOrientation(QByteArray& tiff, int value);
    /// True for an Apple maker note that holds nothing but the tags that describe the picture.
    [[nodiscard]] static bool harmlessMakerNote(std::span<const uint8_t> note);

    static constexpr uint16_t dateTags[4] = {0x9003, 0x9004, 0x9011, 0x9012};
};

} // namespace plivok
