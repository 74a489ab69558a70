/*
 * Feeds every file in the people_file seed folder to the people file fuzz entry point, so that a
 * seed which crashes the reader shows up in an ordinary test run.
 */
#include "tests/fuzz/people/PeopleFuzzing.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

namespace plivok {
namespace {

TEST(FuzzSeeds, PeopleReadersSurviveTheirSeeds)
{
    const std::filesystem::path folder = std::filesystem::path{PLIVOK_FUZZ_SEEDS} / "people_file";
    int seeds = 0;
    for (const auto& item : std::filesystem::directory_iterator{folder}) {
        QFile file{QString::fromStdString(item.path().string())};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << item.path();
        fuzz::peopleFile(file.readAll());
        ++seeds;
    }
    // An empty folder would otherwise pass without reading anything.
    EXPECT_GT(seeds, 0) << "a fuzzer without seeds";
}

} // namespace
} // namespace plivok
