#include "tests/fuzz/media/MediaSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace plivok;

TEST(FuzzSeeds, EverySeedIsTakenByItsCleaner)
{
    for (const auto& cleaner : fuzz::cleaners()) {
        const auto seeds = fuzz::seeds(cleaner.name);
        EXPECT_FALSE(seeds.empty()) << cleaner.name << ": a fuzzer with no seeds finds little";
        for (std::size_t i = 0; i < seeds.size(); ++i)
            EXPECT_TRUE(cleaner.run(view(seeds[i]))) << cleaner.name << " seed " << i;
    }
}

TEST(FuzzSeeds, KnownBadInputsEndQuickly)
{
    for (const auto& cleaner : fuzz::cleaners()) {
        for (const auto& bad : fuzz::knownBad(cleaner.name)) {
            const auto start = std::chrono::steady_clock::now();
            cleaner.run(view(bad));
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << cleaner.name;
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
