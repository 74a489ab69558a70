#include "tests/fuzz/media/MediaSeeds.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace plivok;

TEST(FuzzSeeds, EverySeedIsTakenByItsCleaner)
{
    for (const auto& cleaner : fuzz::cleaners()) {
        const auto seeds = fuzz::seeds(cleaner.name);
        EXPECT_FALSE(seeds.empty()) << cleaner.name << ": a fuzzer with no seeds finds little";
        for (const auto& seed : seeds)
            EXPECT_TRUE(cleaner.run(view(seed))) << cleaner.name;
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
            for (qsizetype cut = 0; cut < seed.size(); cut += 3)
                cleaner.run(view(seed.left(cut)));
            for (qsizetype at = 0; at < seed.size(); ++at) {
                auto flipped = seed;
                flipped[at] = char(~flipped[at]);
                cleaner.run(view(flipped));
            }
        }
    }
}
