/*
 * Keeps one picture in step with the last file shown. show() raises the generation, cancels the
 * running load, clears the old picture and spawns load(), which stores its answer only while its
 * generation is current.
 */
#include "app/ui/ThumbnailLoader.h"

#include "base/Log.h"

namespace plivok {

namespace {
constexpr Log log{"miniatury"};
}

ThumbnailLoader::ThumbnailLoader(std::shared_ptr<PreviewSource> source, std::function<void()> changed)
    : source_(std::move(source)), changed_(std::move(changed))
{
}

void ThumbnailLoader::show(std::optional<std::filesystem::path> file, ItemKind kind, int pixels)
{
    // The first two calls get 1 and 2; the first load, holding 1, then finds 2 and drops its
    // answer.
    const auto generation = ++generation_;
    running_.cancel();
    if (image_) {
        image_.reset();
        if (changed_)
            changed_();
    }
    if (!file || kind == ItemKind::text || !source_)
        return;
    running_ = scope_.spawn(load(std::move(*file), pixels, generation));
}

Task<void> ThumbnailLoader::load(std::filesystem::path file, int pixels, std::uint64_t generation)
{
    std::optional<QImage> image;
    try {
        image = co_await source_->preview(file, pixels);
    } catch (const std::exception& error) {
        // show() has already cleared the picture, so a failure has nothing to undo or announce.
        log.info("Brak miniatury: %1", QString::fromUtf8(error.what()));
        co_return;
    }
    if (generation != generation_ || !image)
        co_return; // a newer file owns the tile now
    image_ = std::move(image);
    if (changed_)
        changed_();
}

} // namespace plivok
