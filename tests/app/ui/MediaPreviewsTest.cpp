#include "app/ui/MediaPreviews.h"
#include "kit/media/MediaHelper.h"
#include "platform/Process.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QImage>

#include <cstdlib>

#include <gtest/gtest.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

TEST(MediaPreviews, DecodeTheHelpersPictureAwayFromTheTray)
{
    const char* bin = std::getenv("PLIVOK_BIN");
    SystemClock clock;
    ProcessRunner runner{clock};
    MediaHelper helper{runner, fs::path(bin ? bin : ".") / "plivok-media", test::freshFolder("scratch")};
    MediaPreviews previews{helper};

    const auto folder = test::freshFolder("files");
    QImage wide{800, 400, QImage::Format_RGB32};
    wide.fill(QColor(200, 30, 30));
    ASSERT_TRUE(wide.save(QString::fromStdString((folder / "wide.png").string())));
    {
        std::FILE* pdf = std::fopen((folder / "doc.pdf").c_str(), "w");
        std::fputs("%PDF-1.4\n", pdf);
        std::fclose(pdf);
    }

    const auto picture = test::run(previews.preview(folder / "wide.png", 200));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(200, 100));
    const QColor middle = picture->pixelColor(100, 50);
    EXPECT_NEAR(middle.red(), 200, 12);
    EXPECT_NEAR(middle.green(), 30, 12);
    EXPECT_FALSE(test::run(previews.preview(folder / "doc.pdf", 200)));
}

} // namespace
} // namespace plivok
