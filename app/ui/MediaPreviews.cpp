#include "app/ui/MediaPreviews.h"

#include "base/Await.h"
#include "kit/media/MediaHelper.h"

namespace plivok {

Task<std::optional<QImage>> MediaPreviews::preview(std::filesystem::path file, int pixels)
{
    const auto jpeg = co_await helper_.preview(std::move(file), pixels);
    if (!jpeg)
        co_return std::nullopt;
    auto image = co_await offThread([bytes = *jpeg] { return QImage::fromData(bytes, "JPEG"); });
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

} // namespace plivok
