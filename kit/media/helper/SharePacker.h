#pragma once

#include "base/RawValue.h"
#include "kit/media/PackedFile.h"
#include "kit/media/helper/JpegXL.h"
#include "kit/model/ItemKind.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>

namespace plivok {

class SharePacker {
public:
    /// None means: send the file as it is. Every failure and every form that is not verified or not
    /// small enough ends so, and leaves no file behind.
    [[nodiscard]] static std::optional<PackedFile> pack(const std::filesystem::path& file, const QString& type,
                                                        ItemKind kind, int64_t size,
                                                        const std::filesystem::path& folder,
                                                        const JpegXLThreads& threads);

    /// A small upright JPEG in front of a video, or of an image that a browser may not show; none when
    /// the file gets no poster or none can be made.
    [[nodiscard]] static std::optional<QByteArray> poster(const std::filesystem::path& file, const QString& type,
                                                          ItemKind kind);

    static constexpr int64_t maxPixels = 24'500'000;
};

} // namespace plivok
