#include "app/ui/MediaPreviews.h"

#include "base/Await.h"
#include "base/ForeignFiles.h"
#include "kit/media/MediaHelper.h"

namespace plivok {

Task<std::optional<QImage>> MediaPreviews::preview(std::filesystem::path file, int pixels)
{
    if (const auto jpeg = co_await helper_.preview(file, pixels)) {
        auto image = co_await offThread([bytes = *jpeg] { return QImage::fromData(bytes, "JPEG"); });
        if (!image.isNull())
            co_return image;
    }
    if (!desktop_)
        co_return std::nullopt;
    // The file managers' pictures are theirs, and a read of them may never end.
    co_return co_await offThread(
        [desktop = *desktop_, file = std::move(file), pixels] { return desktop.find(file, pixels); }, foreignFiles());
}

} // namespace plivok
