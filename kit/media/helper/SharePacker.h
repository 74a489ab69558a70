#pragma once

#include "base/RawValue.h"
#include "kit/media/PackedFile.h"
#include "kit/media/helper/InputFile.h"
#include "kit/media/helper/JpegXL.h"
#include "kit/model/ItemKind.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>
#include <span>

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
    [[nodiscard]] static std::optional<QByteArray> poster(const InputFile& file, const QString& type, ItemKind kind);

    /// The bytes of a file, from its start, in order.
    class Source {
    public:
        virtual ~Source() = default;
        /// Fills `into` as far as the bytes go, so fewer only at their end; throws when a read fails.
        virtual std::size_t read(std::span<uint8_t> into) = 0;
        /// Back to the first byte; throws when it cannot.
        virtual void rewind() = 0;
    };

    /// The deflate form of the `size` bytes that `source` gives, at `target`. A failed read, or bytes
    /// that are more or fewer than `size`, give none, as every other failure does.
    [[nodiscard]] static std::optional<PackedFile> deflate(Source& source, int64_t size,
                                                           const std::filesystem::path& target);

    static constexpr int64_t maxPixels = 24'500'000;
};

} // namespace plivok
