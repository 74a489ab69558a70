#include "kit/media/CleanAudio.h"
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/MediaSanitizer.h"

#include "tests/fuzz/media/MediaSeeds.h"
#include "tests/kit/media/MediaFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

using namespace plivok;
namespace fs = std::filesystem;

TEST(FuzzSeeds, EverySeedIsTakenByItsCleaner)
{
    for (const auto& cleaner : fuzz::cleaners()) {
        const auto seeds = fuzz::seeds(cleaner.name);
        EXPECT_FALSE(seeds.empty()) << cleaner.name << ": a fuzzer with no seeds finds little";
        for (std::size_t i = 0; i < seeds.size(); ++i)
            EXPECT_TRUE(cleaner.run(view(seeds[i]))) << cleaner.name << " seed " << i;
    }
}

// Each of these once looped for ever or did billions of steps. They are timed in processor time, which
// other work on a loaded machine does not stretch, against a limit far above what the slowest of them
// takes today (under a second): only such a fault comes near it.
TEST(FuzzSeeds, KnownBadInputsEndQuickly)
{
    constexpr double mostSeconds = 10;
    for (const auto& cleaner : fuzz::cleaners()) {
        for (const auto& bad : fuzz::knownBad(cleaner.name)) {
            const std::clock_t start = std::clock();
            cleaner.run(view(bad));
            EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, mostSeconds) << cleaner.name;
        }
    }
}

TEST(FuzzSeeds, TruncatedAndFlippedSeedsNeverCrash)
{
    for (const auto& cleaner : fuzz::cleaners()) {
        for (const auto& seed : fuzz::seeds(cleaner.name)) {
            // Every byte of a small seed; of a real-sized one, evenly spread bytes, so each takes as long.
            const qsizetype step = std::max<qsizetype>(1, seed.size() / 1500);
            for (qsizetype cut = 0; cut < seed.size(); cut += 3 * step)
                cleaner.run(view(seed.left(cut)));
            for (qsizetype at = 0; at < seed.size(); at += step) {
                auto flipped = seed;
                flipped[at] = char(~flipped[at]);
                cleaner.run(view(flipped));
            }
        }
    }
}

TEST(FuzzSeeds, EveryRouteSeedReachesItsRoute)
{
    const fs::path folder = test::freshFolder("seeds");
    // Each TIFF picture opens as one and is copied strip by strip, or tile by tile.
    for (const QByteArray& seed : fuzz::seeds("tiff")) {
        test::writeFile(folder / "in.tif", seed);
        const auto source = ImageSource::open(folder / "in.tif");
        ASSERT_TRUE(source && source->type) << seed.size();
        EXPECT_EQ(source->type->id, types::tiff);
        EXPECT_TRUE(ImageCodecs::copyWithoutMetadata(*source, {}, folder / "out.tif")) << seed.size();
        fs::remove(folder / "out.tif");
    }
    // Each sound file is walked chunk by chunk or cleaned by its cleaner, and between them they take every
    // way: tags to keep it here, nothing but sound, a sound declared empty, a cleaned copy.
    int tagged = 0, plain = 0, empty = 0, cleaned = 0;
    for (const QByteArray& seed : fuzz::seeds("sound")) {
        test::writeFile(folder / "in", seed);
        tagged += CleanAudio::saysMoreThanSound(view(seed));
        plain += CleanAudio::holdsNothingButSound(view(seed));
        empty += CleanAudio::soundDeclaredEmpty(view(seed));
        const auto made = MediaSanitizer::cleanAudioBytes(
            ShareSource{folder / "in", QStringLiteral("in"), ItemKind::file}, nullptr, folder);
        cleaned += made.has_value();
        EXPECT_NE(CleanAudio::saysMoreThanSound(view(seed)) || CleanAudio::holdsNothingButSound(view(seed)),
                  made.has_value())
            << seed.size();
        if (made)
            fs::remove(made->url);
    }
    EXPECT_GT(tagged, 0);
    EXPECT_GT(plain, 0);
    EXPECT_GT(empty, 0);
    EXPECT_GT(cleaned, 0);
}
