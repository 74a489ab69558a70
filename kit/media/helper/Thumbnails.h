#pragma once

#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/InputFile.h"

#include <QByteArray>

#include <filesystem>
#include <optional>

namespace plivok {

/// Small pictures and lengths of received and outgoing files, for their tiles. A movie is read as its
/// file's name says, else as MP4 or QuickTime.
class Thumbnails {
public:
    /// An upright picture of an image or a video, fitted into `side` pixels; none for anything else.
    [[nodiscard]] static std::optional<Pixels> picture(const InputFile& file, int side);
    /// A photo as another program pastes it: upright, at full size unless it has more than `mostPixels`,
    /// when it is made smaller to fit that; none when it cannot be decoded.
    [[nodiscard]] static std::optional<Pixels> pasted(const InputFile& file, std::int64_t mostPixels);
    /// The frame of a video at half its length, but no later than half a second in.
    [[nodiscard]] static std::optional<Pixels> videoFrame(const InputFile& file, int side);
    /// The length of a movie or a recording, in seconds; none when its container does not tell.
    [[nodiscard]] static std::optional<double> duration(const InputFile& file);
};

} // namespace plivok
