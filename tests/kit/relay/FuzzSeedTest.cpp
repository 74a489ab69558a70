/*
 * Runs the fuzz targets' bodies over their stored seed inputs as ordinary tests, and checks that
 * the sealed seeds really decrypt. A seed that failed to open would exercise nothing beyond the
 * decryption step.
 */
#include "tests/fuzz/relay/RelayFuzzing.h"

#include "kit/relay/RelayCrypto.h"
#include "kit/relay/RelayError.h"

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

TEST(FuzzSeeds, RelayReadersSurviveTheirSeeds)
{
    replay("relay_reply", fuzz::relayReply);
    replay("sealed_meta", fuzz::sealedMeta);
}

// The sealed seeds were made with Python's cryptography package, under the key 00 01 .. 1f that the
// fuzzer opens with, so the fuzzer starts from descriptions that open.
TEST(FuzzSeeds, SealedSeedsOpenUnderTheFuzzersKey)
{
    ShareKey key;
    for (std::size_t i = 0; i < key.raw.size(); ++i)
        key.raw[i] = std::uint8_t(i);
    const auto read = [](const char* name) {
        QFile file{QString::fromStdString((std::filesystem::path{PLIVOK_FUZZ_SEEDS} / "sealed_meta" / name).string())};
        // EXPECT, because ASSERT returns void and cannot be used in a lambda that returns a value.
        // An unopened file is reported here by name.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    const ShareMeta meta = RelayCrypto::openMeta(read("sealed_parcel"), key);
    // Fatal, since the next line indexes the first item.
    ASSERT_EQ(meta.items.size(), 1u);
    EXPECT_EQ(meta.items[0].name, u"a.jpg");
    EXPECT_EQ(meta.sent, 1'800'000'000);
    // Caught by hand because EXPECT_THROW checks the type alone, and the error's case matters
    // here.
    try {
        (void)RelayCrypto::openMeta(read("sealed_version2"), key);
        ADD_FAILURE() << "a version-2 description opened";
    } catch (const RelayError& error) {
        EXPECT_EQ(error.which(), RelayError::Case::badMeta);
    }
}

} // namespace
} // namespace plivok
