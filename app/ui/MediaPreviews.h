#pragma once

#include "app/ui/DesktopThumbnails.h"
#include "app/ui/PreviewSource.h"

#include <optional>

namespace plivok {

class MediaHelper;

/// Thumbnails of images and videos drawn by the media helper program, so no decoder runs in the tray;
/// the JPEG it answers is decoded off the main thread. Other files, such as documents, show the picture
/// the desktop keeps of them, when it keeps a current one.
class MediaPreviews final : public PreviewSource {
public:
    explicit MediaPreviews(MediaHelper& helper, std::optional<DesktopThumbnails> desktop = std::nullopt)
        : helper_(helper), desktop_(std::move(desktop))
    {
    }

    Task<std::optional<QImage>> preview(std::filesystem::path file, int pixels) override;

private:
    MediaHelper& helper_;
    std::optional<DesktopThumbnails> desktop_;
};

} // namespace plivok
