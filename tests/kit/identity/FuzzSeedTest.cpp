/*
 * Replays the stored fuzzing seeds of the two card readers as an ordinary test, taking the seeds
 * from the folder under PLIVOK_FUZZ_SEEDS that bears the reader's name.
 */
#include "tests/fuzz/identity/IdentityFuzzing.h"

#include "tests/support/FuzzSeeds.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace plivok {
namespace {

void replay(const char* name, const std::function<void(QByteArrayView)>& body)
{
    test::replaySeeds(std::filesystem::path{PLIVOK_FUZZ_SEEDS} / name, body);
}

TEST(FuzzSeeds, CardReadersSurviveTheirSeeds)
{
    replay("card_link", fuzz::cardLink);
    replay("person_card", fuzz::personCard);
}

} // namespace
} // namespace plivok
