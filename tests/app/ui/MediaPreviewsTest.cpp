/*
 * Checks MediaPreviews against real files, a real helper process and a thumbnail folder the tests
 * fill themselves. An image must come back decoded and scaled by the helper, while a PDF takes its
 * picture from the thumbnail folder or gets none. cacheKey works out the expected address and name
 * without the code under test, cache writes a PNG under them, and test::run waits for the preview
 * task. The tests need the helper program and python3 to be there to run.
 */
#include "app/ui/MediaPreviews.h"
#include "kit/media/MediaHelper.h"
#include "platform/Process.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QImage>
#include <QProcess>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

// PLIVOK_BIN names the folder that holds the helper; when it is unset, the helper is looked up in
// the working directory.
fs::path helperProgram()
{
    const char* bin = std::getenv("PLIVOK_BIN");
    return fs::path(bin ? bin : ".") / "plivok-media";
}

// The address and cache name of a file as the desktop's thumbnailers write them, worked out by Python's
// own URI quoting and digest.
std::pair<QByteArray, QByteArray> cacheKey(const fs::path& file)
{
    QProcess python;
    // quote keeps the characters listed in `safe` and escapes the UTF-8 bytes of others, so in the
    // PDF's name a space becomes %20, the semicolon %3B and ł %C5%82.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, urllib.parse, hashlib\n"
                                 "u = 'file://' + urllib.parse.quote(sys.argv[1], safe=\"!$&'()*+,/:=@~\")\n"
                                 "print(u); print(hashlib.md5(u.encode()).hexdigest())"),
                  QString::fromStdString(file.string())});
    EXPECT_TRUE(python.waitForFinished());
    const auto lines = python.readAllStandardOutput().trimmed().split('\n');
    EXPECT_EQ(lines.size(), 2);
    // value() yields an empty array for a missing line, so a failed Python run ends in failed
    // comparisons, not in an index out of range.
    return {lines.value(0), lines.value(1)};
}

// A page-like picture in the shared cache, made for `uri` as the file was at `modified`. Qt writes the
// long address compressed; thumbnailers of other toolkits write it plain.
void cache(const fs::path& folder, const char* size, const QByteArray& name, const QByteArray& uri, qint64 modified,
           QColor colour)
{
    fs::create_directories(folder / size);
    // The 3:4 shape matters: the sizes the cases expect are worked out from 192 by 256.
    QImage page{192, 256, QImage::Format_RGB32};
    page.fill(colour);
    page.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uri));
    page.setText(QStringLiteral("Thumb::MTime"), QString::number(modified));
    // A fatal assertion leaves just this helper; the calling test goes on, without the cached
    // picture.
    ASSERT_TRUE(page.save(QString::fromStdString((folder / size / (name + ".png").toStdString()).string())));
}

TEST(MediaPreviews, DecodeTheHelpersPictureAwayFromTheTray)
{
    SystemClock clock;
    ProcessRunner runner{clock};
    MediaHelper helper{runner, helperProgram(), test::freshFolder("scratch")};
    MediaPreviews previews{helper};

    const auto folder = test::freshFolder("files");
    QImage wide{800, 400, QImage::Format_RGB32};
    wide.fill(QColor(200, 30, 30));
    ASSERT_TRUE(wide.save(QString::fromStdString((folder / "wide.png").string())));
    std::ofstream(folder / "doc.pdf") << "%PDF-1.4\n";

    const auto picture = test::run(previews.preview(folder / "wide.png", 200));
    ASSERT_TRUE(picture);
    // The number asked for bounds the longer side: 800 by 400 becomes 200 by 100.
    EXPECT_EQ(picture->size(), QSize(200, 100));
    const QColor middle = picture->pixelColor(100, 50);
    EXPECT_NEAR(middle.red(), 200, 12);
    EXPECT_NEAR(middle.green(), 30, 12);
    // The PDF holds nothing but its header line. The answer must be an empty optional, not an
    // exception.
    EXPECT_FALSE(test::run(previews.preview(folder / "doc.pdf", 200)));
}

TEST(MediaPreviews, DocumentsShowTheDesktopsCurrentPictureOfThem)
{
    SystemClock clock;
    ProcessRunner runner{clock};
    MediaHelper helper{runner, helperProgram(), test::freshFolder("scratch")};
    const auto thumbnails = test::freshFolder("thumbnails");
    MediaPreviews previews{helper, DesktopThumbnails{thumbnails}};

    const auto folder = test::freshFolder("files");
    // Spaces, a semicolon and a letter outside ASCII make the address depend on correct escaping.
    const auto document = folder / "Umowa najmu; wersja ł.pdf";
    std::ofstream(document) << "%PDF-1.4\n";
    struct stat info{};
    ASSERT_EQ(::stat(document.c_str(), &info), 0);
    const auto [uri, name] = cacheKey(document);
    EXPECT_EQ(DesktopThumbnails::uri(document), uri);

    struct Case {
        const char* what;
        const char* size;
        QByteArray uri;
        qint64 modified;
        int pixels;
        std::optional<QSize> shown;
    };
    // The picture is fitted into a square of `pixels` but never enlarged: 256 down to 240 gives
    // 192 * 240 / 256 = 180 across, 100 gives 75, and 300 leaves 192 by 256 as it is. A wrong time
    // or address inside the picture means no picture at all.
    const Case cases[] = {
        {"the large picture, for a large tile", "large", uri, info.st_mtime, 240, QSize(180, 240)},
        {"the large picture, made smaller, for a small tile", "large", uri, info.st_mtime, 100, QSize(75, 100)},
        {"the normal picture", "normal", uri, info.st_mtime, 300, QSize(192, 256)},
        {"made before the file last changed", "large", uri, info.st_mtime - 60, 240, std::nullopt},
        {"made for another file", "large", uri + "x", info.st_mtime, 240, std::nullopt},
    };
    for (const auto& [what, size, madeFor, modified, pixels, shown] : cases) {
        // Without this, a picture left by an earlier case could answer for the next one, as the
        // cases share one file name.
        fs::remove_all(thumbnails);
        // The file name is right in each case, even for the foreign address, so that case turns on
        // the address stored in the PNG.
        cache(thumbnails, size, name, madeFor, modified, QColor(20, 90, 200));
        const auto picture = test::run(previews.preview(document, pixels));
        // Fatal, because the lines below read both optionals once `picture` is known to hold a
        // value.
        ASSERT_EQ(picture.has_value(), shown.has_value()) << what;
        if (!picture)
            continue;
        EXPECT_EQ(picture->size(), *shown) << what;
        EXPECT_NEAR(picture->pixelColor(picture->width() / 2, picture->height() / 2).blue(), 200, 4) << what;
    }

    // A photo is the helper's, whatever the cache holds of it.
    QImage photo{300, 300, QImage::Format_RGB32};
    photo.fill(QColor(200, 30, 30));
    ASSERT_TRUE(photo.save(QString::fromStdString((folder / "photo.png").string())));
    ASSERT_EQ(::stat((folder / "photo.png").c_str(), &info), 0);
    const auto [photoUri, photoName] = cacheKey(folder / "photo.png");
    // This entry has the right address and time, so nothing but the file's kind can rule it out.
    // It is blue and the photo red, which tells the two sources apart.
    cache(thumbnails, "large", photoName, photoUri, info.st_mtime, QColor(20, 90, 200));
    const auto picture = test::run(previews.preview(folder / "photo.png", 200));
    ASSERT_TRUE(picture);
    EXPECT_NEAR(picture->pixelColor(100, 100).red(), 200, 12);
}

} // namespace
} // namespace plivok
