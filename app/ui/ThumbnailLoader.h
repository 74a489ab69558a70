#pragma once

#include "app/ui/PreviewSource.h"
#include "base/Task.h"
#include "kit/model/ItemKind.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace plivok {

/// The picture of one thumbnail tile. A new file clears the picture at once, so a tile never shows the
/// previous file's photo, and an answer for an older file is dropped when it comes late. A failed
/// load leaves the fallback; nothing is retried until the file changes.
class ThumbnailLoader {
public:
    /// `changed` is told whenever `image` changes.
    ThumbnailLoader(std::shared_ptr<PreviewSource> source, std::function<void()> changed);

    /// Shows `file` (none: nothing to load). Texts are never loaded.
    void show(std::optional<std::filesystem::path> file, ItemKind kind, int pixels);

    [[nodiscard]] const std::optional<QImage>& image() const { return image_; }
    /// Raised by every `show`; a load answers only while it is unchanged.
    [[nodiscard]] std::uint64_t generation() const { return generation_; }

private:
    Task<void> load(std::filesystem::path file, int pixels, std::uint64_t generation);

    std::shared_ptr<PreviewSource> source_;
    std::function<void()> changed_;
    std::optional<QImage> image_;
    std::uint64_t generation_ = 0;
    TaskRef running_;
    Scope scope_{[](const std::exception_ptr&) {}};
};

} // namespace plivok
