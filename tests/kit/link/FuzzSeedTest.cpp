/*
 * Runs each file of the link_wire seed folder through the link fuzz target once, so a seed that
 * crashes it also fails an ordinary test run.
 */
#include "tests/fuzz/link/LinkFuzzing.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

namespace plivok {
namespace {

TEST(FuzzSeeds, LinkReadersSurviveTheirSeeds)
{
    const std::filesystem::path folder = std::filesystem::path{PLIVOK_FUZZ_SEEDS} / "link_wire";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator{folder}) {
        QFile file{QString::fromStdString(entry.path().string())};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.path();
        fuzz::linkWire(file.readAll());
        ++seeds;
    }
    // An empty seed folder would otherwise pass without testing anything.
    EXPECT_GT(seeds, 0);
}

} // namespace
} // namespace plivok
