/*
 * Checks which picture a ThumbnailLoader holds as requests are answered late, out of order, with
 * nothing or with an error. HeldPreviews parks each request until a test calls answer or fail, so
 * the order is fixed by the test and not by timing. The result is read straight after each answer,
 * with no event loop, so the loader has to take it within that call.
 */
#include "app/ui/ThumbnailLoader.h"
#include "base/Await.h"

#include <QCoreApplication>

#include <map>

#include <gtest/gtest.h>

namespace plivok {
namespace {

/// Answers each request when the test says so.
class HeldPreviews final : public PreviewSource {
public:
    Task<std::optional<QImage>> preview(std::filesystem::path file, int pixels) override
    {
        asked.push_back({file, pixels});
        // Suspends the request and files its completion under the path. Asking again for the same
        // path would replace the completion already held.
        co_return co_await suspend<std::optional<QImage>>(
            [this, file](Completion<std::optional<QImage>> done) { waiting[file] = std::move(done); });
    }

    void answer(const std::filesystem::path& file, std::optional<QImage> image)
    {
        // at() throws for a path that was not requested, so a request the loader failed to make
        // shows up here.
        waiting.at(file).succeed(std::move(image));
    }
    void fail(const std::filesystem::path& file)
    {
        waiting.at(file).fail(std::make_exception_ptr(std::runtime_error("no picture")));
    }

    std::vector<std::pair<std::filesystem::path, int>> asked;
    std::map<std::filesystem::path, Completion<std::optional<QImage>>> waiting;
};

QImage filled(QColor colour)
{
    QImage image{8, 8, QImage::Format_RGB32};
    image.fill(colour);
    return image;
}

QColor shown(const ThumbnailLoader& loader)
{
    // Without a picture this is an invalid colour, which equals none of the colours the tests fill
    // in.
    return loader.image() ? loader.image()->pixelColor(0, 0) : QColor{};
}

TEST(ThumbnailLoader, ClearsTheOldPictureAndDropsALateAnswer)
{
    auto previews = std::make_shared<HeldPreviews>();
    int changes = 0;
    ThumbnailLoader loader{previews, [&] { ++changes; }};

    loader.show("/a.jpg", ItemKind::photo, 152);
    previews->answer("/a.jpg", filled(Qt::red));
    EXPECT_EQ(shown(loader), QColor(Qt::red));

    loader.show("/b.jpg", ItemKind::photo, 152);
    EXPECT_FALSE(loader.image()) << "the next item must not show the previous photo";
    // Leaves the request for /b.jpg unanswered, so two are open and the older can arrive last.
    loader.show("/c.jpg", ItemKind::photo, 152);
    previews->answer("/c.jpg", filled(Qt::blue));
    previews->answer("/b.jpg", filled(Qt::green)); // comes after a newer file took the tile
    EXPECT_EQ(shown(loader), QColor(Qt::blue));
    // One for each show call; the answers do not count.
    EXPECT_EQ(loader.generation(), 3u);
    // Showing /c.jpg had no picture left to clear and the green one was dropped, so neither adds a
    // change.
    EXPECT_EQ(changes, 3); // shown, cleared, shown
}

TEST(ThumbnailLoader, AsksNothingForTextsOrMissingFiles)
{
    auto previews = std::make_shared<HeldPreviews>();
    // An empty callback is allowed.
    ThumbnailLoader loader{previews, {}};
    loader.show("/note.txt", ItemKind::text, 152);
    loader.show(std::nullopt, ItemKind::photo, 152);
    EXPECT_TRUE(previews->asked.empty());
    // A document is asked for like a photo, and the pixel size is passed on unchanged.
    loader.show("/scan.pdf", ItemKind::file, 100);
    ASSERT_EQ(previews->asked.size(), 1u);
    EXPECT_EQ(previews->asked[0].second, 100);
}

TEST(ThumbnailLoader, KeepsTheFallbackWhenALoadFails)
{
    auto previews = std::make_shared<HeldPreviews>();
    ThumbnailLoader loader{previews, {}};
    loader.show("/broken.heic", ItemKind::photo, 152);
    // The exception has to end inside the loader; it must not reach this call.
    previews->fail("/broken.heic");
    EXPECT_FALSE(loader.image());
    loader.show("/none.mov", ItemKind::video, 152);
    previews->answer("/none.mov", std::nullopt);
    EXPECT_FALSE(loader.image());
    // Neither an error nor an empty answer may stop the loader from taking later pictures.
    loader.show("/good.jpg", ItemKind::photo, 152);
    previews->answer("/good.jpg", filled(Qt::yellow));
    EXPECT_EQ(shown(loader), QColor(Qt::yellow));
}

} // namespace
} // namespace plivok
