#include "base/SecretBytes.h"
#include "base/ConstantTime.h"
#include "base/Random.h"
#include "base/SecretWipe.h"

#include <gtest/gtest.h>

#include <set>

using namespace plivok;

TEST(SecretBytes, MovesLeaveNothingBehindAndCopiesAreExplicit)
{
    SecretBytes first{QByteArrayView{"secret"}};
    const auto copy = first.copy();
    SecretBytes second = std::move(first);
    EXPECT_TRUE(first.empty()); // NOLINT: a moved-from value is empty by contract
    EXPECT_EQ(second.view(), "secret");
    EXPECT_EQ(copy.view(), "secret");
    second = SecretBytes{3};
    EXPECT_EQ(second.view(), QByteArrayView(QByteArray(3, 0)));
    static_assert(!std::is_copy_constructible_v<SecretBytes>);
}

// A PIN or passphrase held as text goes once used; a copy that Qt shares with another string, such as the
// field that shows it, is left to that string.
TEST(SecretWipe, OverwritesWhatItHoldsAndLeavesWhatItShares)
{
    char bytes[] = "2580";
    wipeSecret(bytes, sizeof bytes);
    EXPECT_EQ(QByteArrayView(bytes, sizeof bytes), QByteArray(sizeof bytes, '\0'));

    QString field = QString::fromUtf8("hasło klucza");
    QString used = field;
    wipeSecret(used);
    EXPECT_TRUE(used.isEmpty());
    EXPECT_EQ(field, QString::fromUtf8("hasło klucza"));
    QString own = QString::fromUtf8("hasło klucza");
    wipeSecret(own);
    EXPECT_TRUE(own.isEmpty());
}

TEST(ConstantTime, ComparesContentAndLength)
{
    const std::tuple<QByteArray, QByteArray, bool> cases[] = {
        {"", "", true}, {"abc", "abc", true}, {"abc", "abd", false}, {"abc", "ab", false}, {"", "a", false},
    };
    for (const auto& [a, b, equal] : cases)
        EXPECT_EQ(ConstantTime::equal(a, b), equal) << a.data() << " " << b.data();
}

TEST(Random, GivesTheAskedLengthAndNeverRepeats)
{
    std::set<QByteArray> seen;
    for (int i = 0; i < 64; ++i)
        seen.insert(Random::bytes(16));
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(Random::bytes(0).size(), 0);
    EXPECT_EQ(Random::secret(32).size(), 32);
    EXPECT_NE(Random::array<32>(), Random::array<32>());
}
