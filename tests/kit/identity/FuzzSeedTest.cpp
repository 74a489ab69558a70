#include "tests/fuzz/identity/IdentityFuzzing.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace plivok {
namespace {

void replay(const char* name, const std::function<void(QByteArrayView)>& body)
{
    const std::filesystem::path folder = std::filesystem::path{PLIVOK_FUZZ_SEEDS} / name;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator{folder}) {
        QFile file{QString::fromStdString(entry.path().string())};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.path();
        body(file.readAll());
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "a fuzzer without seeds: " << name;
}

TEST(FuzzSeeds, CardReadersSurviveTheirSeeds)
{
    replay("card_link", fuzz::cardLink);
    replay("person_card", fuzz::personCard);
}

} // namespace
} // namespace plivok
