// Files made so that reading them would cost the square of their size: each is read in a time that grows
// with its size, well under what the old reading took.
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/MediaSanitizer.h"

#include "tests/fuzz/media/MediaSeeds.h"
#include "tests/kit/media/Fixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace plivok;
namespace fs = std::filesystem;

TEST(CostlyFiles, AreReadInTimeThatGrowsWithTheirSize)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        std::optional<size_t> images; ///< how many a picture holds; none for a song
    };
    // Read the old way, these took over ten seconds here, some five, over four, nearly a minute and some
    // fifteen seconds.
    const Row rows[] = {
        {"index.jpg", fuzz::commentsBeforeIndex(20), 1},
        {"chain.tif", fuzz::longDirectoryChain(3000), 3000},
        {"segments.jpg", fuzz::emptySegments(40000), 1},
        {"tags.opus", fuzz::manyTagsOpus(30000), std::nullopt},
        {"names.opus", fuzz::manyTagsOpus(60000, true), std::nullopt},
    };
    const fs::path folder = test::freshFolder("costly");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = folder / row.name;
        test::writeFile(file, row.bytes);
        const auto start = std::chrono::steady_clock::now();
        if (row.images) {
            const auto source = ImageSource::open(file);
            ASSERT_TRUE(source);
            EXPECT_EQ(source->images.size(), *row.images);
        }
        try {
            const ItemKind kind = row.images ? ItemKind::photo : ItemKind::file;
            (void)MediaSanitizer::sanitize(ShareSource{file, QString::fromLatin1(row.name), kind},
                                           test::freshFolder("out"));
        } catch (const std::exception&) {
            // Refused or cleaned, either is an answer; only the time it took matters here.
        }
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    }
}
