#pragma once

#include "app/ui/PreviewSource.h"

namespace plivok {

class MediaHelper;

/// Thumbnails drawn by the media helper program, so no decoder runs in the tray; the JPEG it answers
/// is decoded off the main thread.
class MediaPreviews final : public PreviewSource {
public:
    explicit MediaPreviews(MediaHelper& helper) : helper_(helper) {}

    Task<std::optional<QImage>> preview(std::filesystem::path file, int pixels) override;

private:
    MediaHelper& helper_;
};

} // namespace plivok
