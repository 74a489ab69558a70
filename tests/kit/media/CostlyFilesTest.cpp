// Files made so that reading them would cost the square of their size: each is read in a time that grows
// with its size, well under what the old reading took.
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/MediaSanitizer.h"

#include "tests/fuzz/media/MediaSeeds.h"
#include "tests/kit/media/Fixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace plivok;
namespace fs = std::filesystem;

TEST(CostlyFiles, AreReadInTimeThatGrowsWithTheirSize)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        size_t images;
    };
    // Read the old way, the first took over ten seconds here, the second some five and the third over four.
    const Row rows[] = {
        {"index.jpg", fuzz::commentsBeforeIndex(20), 1},
        {"chain.tif", fuzz::longDirectoryChain(3000), 3000},
        {"segments.jpg", fuzz::emptySegments(40000), 1},
    };
    const fs::path folder = test::freshFolder("costly");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = folder / row.name;
        test::writeFile(file, row.bytes);
        const auto start = std::chrono::steady_clock::now();
        const auto source = ImageSource::open(file);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->images.size(), row.images);
        try {
            (void)MediaSanitizer::sanitize(ShareSource{file, QString::fromLatin1(row.name), ItemKind::photo},
                                           test::freshFolder("out"));
        } catch (const std::exception&) {
            // Refused or cleaned, either is an answer; only the time it took matters here.
        }
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    }
}
