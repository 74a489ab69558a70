/*
 * Checks how rwInteger turns a JSON number into a signed 64-bit integer. A record with one field
 * is decoded from small bodies built around each number, so the number passes through the same
 * parser and options as an answer of the server. The tests cover the accepted range, the kind of
 * error a refusal raises, and maps whose values are integers.
 */
#include "kit/console/RwInteger.h"
#include "kit/console/RwJson.h"
#include "kit/console/RwPuls.h"

#include "tests/kit/console/RwFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

using namespace plivok;
using namespace plivok::test;

namespace {

struct Count {
    std::int64_t n = 0;
    static auto json() { return Json::fields(Json::field("n", &Count::n, rwInteger)); }
};

std::optional<std::int64_t> count(const char* number)
{
    // Folds a JsonError into nullopt, whether the parser or the conversion raised it, so the table
    // below needs one column for the outcome. RefusalsNameTheirCase is what tells the kinds apart.
    try {
        return rwDecode<Count>(QByteArray(R"({"n":)") + number + "}").n;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace

TEST(RwInteger, TakesWholeNumbersInEitherFormAndRefusesTheRest)
{
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    // The two ends differ in the decimal form: 2^63 - 1 has no exact double and its nearest one is
    // 2^63, already out of range, while the lowest value is exact and must pass.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"3", 3},
        {"-7", -7},
        {"3.0", 3},
        {"1e3", 1000},
        {"-0.0", 0},
        {"9223372036854775807", highest},
        {"-9223372036854775808", lowest},
        {"-9223372036854775808.0", lowest}, // -2^63 is exact as a double
        {"9223372036854775808", std::nullopt},
        {"9223372036854775808.0", std::nullopt}, // 2^63
        {"18446744073709551615", std::nullopt},
        {"18446744073709551616", std::nullopt}, // read as a double by the parser
        {"1e19", std::nullopt},
        {"-1e19", std::nullopt},
        {"1e400", std::nullopt}, // beyond a double: the parser refuses it
        {"-1e400", std::nullopt},
        {"2.5", std::nullopt},
        {"0.000001", std::nullopt},
        {"\"3\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[3]", std::nullopt},
    };
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(count(number), expected) << number;
}

TEST(RwInteger, RefusalsNameTheirCase)
{
    // A fraction is the wrong type, but a whole number out of range is corrupted: 1e19 has no
    // fraction, so it falls in the second group.
    const std::pair<const char*, JsonError::Case> cases[] = {
        {"2.5", JsonError::Case::wrongType},
        {"1e19", JsonError::Case::corrupted},
        {"9223372036854775808", JsonError::Case::corrupted},
    };
    for (const auto& [number, which] : cases) {
        try {
            (void)rwDecode<Count>(QByteArray(R"({"n":)") + number + "}");
            ADD_FAILURE() << number << " was taken";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.which(), which) << number;
            EXPECT_EQ(error.path(), u"n") << number;
        }
    }
}

TEST(RwInteger, MapsKeepTheirKeysAndCheckEveryValue)
{
    const auto puls = rwDecode<RwPuls>(
        R"({"relay":true,"odznaki":{"konta_doba":2.0,"zgloszenia":4,"Ile_Nowych":1},"alarmy":[],"teraz":0})");
    // Map keys are data, not field names: konta_doba isn't turned into camel case and Ile_Nowych
    // keeps its capitals.
    const std::map<QString, std::int64_t> expected{{"Ile_Nowych", 1}, {"konta_doba", 2}, {"zgloszenia", 4}};
    EXPECT_EQ(puls.odznaki, expected);
    for (const char* odznaki : {R"({"a":1.5})", R"({"a":null})", R"({"a":1e400})", R"({"a":"1"})", R"([1])"}) {
        // The other fields are valid, as in the body above, so the throw can only come from the
        // value of odznaki.
        const auto body = QByteArray(R"({"relay":true,"alarmy":[],"teraz":0,"odznaki":)") + odznaki + "}";
        EXPECT_THROW((void)rwDecode<RwPuls>(body), JsonError) << odznaki;
    }
}
