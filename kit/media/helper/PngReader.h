#pragma once

#include "kit/media/helper/JpegXL.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace plivok {

/// A file that breaks the PNG rules. The message is a Polish diagnostic for the log.
class PngError : public std::runtime_error {
public:
    explicit PngError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    [[nodiscard]] const QString& message() const { return message_; }

private:
    QString message_;
};

/// A PNG taken apart into what a lossless JPEG XL form carries: the unfiltered pixels, and the other
/// chunks before and after the image data, whole and as they stand in the file.
struct PngParts {
    Samples samples;
    QByteArray before; ///< chunks before the first IDAT, without IHDR and iDOT
    QByteArray after;  ///< chunks after the last IDAT, without IEND and iDOT
};

class PngReader {
public:
    struct Chunk {
        QString type;
        int64_t start = 0;  ///< offset of the chunk's length field
        int64_t length = 0; ///< the data length; the chunk takes length + 12 bytes
    };

    /// The chunks from the signature up to and including IEND. CRCs are not checked.
    [[nodiscard]] static std::vector<Chunk> chunks(std::span<const uint8_t> bytes);

    /// None for a PNG that this form does not carry (palette, grey, interlaced, other depths, a broken
    /// run of image data, more than `maxPixels`); PngError for a damaged file.
    [[nodiscard]] static std::optional<PngParts> read(std::span<const uint8_t> bytes, int64_t maxPixels);
};

} // namespace plivok
