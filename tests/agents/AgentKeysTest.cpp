/*
 * Checks the values AgentKeys derives from a seed against fixed results, then the seeds and key
 * lengths it refuses, and last that new seeds work in the same derivations. The fixed results tie
 * the derivations to an outside computation, so a change in any of them shows up even if the code
 * still agrees with itself.
 */
#include "agents/AgentKeys.h"

#include "kit/relay/PendingClaim.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

// Expected values come from Python's `cryptography` (HKDF, HMAC) and hashlib, not from this code.
const QString seed = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8"); // bytes 0..31

// Gives `count` rising byte values, so run(200, 32) is 200 to 231. Keeping from + count within 256
// avoids wrapping round.
QByteArray run(int from, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(from + i));
    return bytes;
}

// Turns table positions into emoji, so the expected values can stay plain numbers.
QStringList emojiAt(std::initializer_list<unsigned> indexes)
{
    QStringList list;
    for (unsigned index : indexes)
        list << PendingClaim::emojiAt(index);
    return list;
}

TEST(AgentKeys, MatchValuesMadeElsewhere)
{
    EXPECT_EQ(AgentKeys::post(seed, u"AAAAAAAAAAAAAAAAAAAAAA"),
              QStringLiteral("MORz1DeaNp1m19a9LDJRF6Q4XLiW4Q-fUc-a4ZfQ9PI"));
    EXPECT_EQ(AgentKeys::post(seed, u"BBBBBBBBBBBBBBBBBBBBBB"),
              QStringLiteral("4zFBqYA_x9mxS2Gqnrw_dHahKo-feQ2gvnS8gjSiKjc"));
    EXPECT_EQ(AgentKeys::deviceProof(seed, run(100, 32)),
              QStringLiteral("PXLwN6xWPDKcnWk6WuZaBWdTHlKaH78IQhy_6B6uOPI"));
    // The order of the keys matters: the agent's comes first and this device's second, as the
    // pairing test passes them.
    EXPECT_EQ(AgentKeys::emoji(run(200, 32), run(100, 32), seed), emojiAt({39, 27, 55, 56}));
    // The emoji take the keys as given, whatever their length.
    EXPECT_EQ(AgentKeys::emoji(run(200, 31), run(100, 32), seed), emojiAt({8, 49, 28, 52}));
}

TEST(AgentKeys, RefuseEverySeedThatIsNotStrict)
{
    // 32 bytes are 256 bits, while 43 characters carry 258, so the last two bits must be zero. The
    // good seed ends in `8`, value 60 or 111100; `9` is 61 or 111101, and a lenient decoder would
    // read the same bytes from it.
    const QString seeds[] = {
        seed + QStringLiteral("="),                                     // padding
        QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh+"),  // standard alphabet
        QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg"),   // 31 bytes
        QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g"), // 33 bytes
        QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh9"),  // trailing bits set
    };
    for (const QString& bad : seeds) {
        EXPECT_FALSE(AgentKeys::post(bad, u"box")) << bad.toStdString();
        EXPECT_FALSE(AgentKeys::deviceProof(bad, run(0, 32))) << bad.toStdString();
        EXPECT_FALSE(AgentKeys::emoji(run(0, 32), run(0, 32), bad)) << bad.toStdString();
    }
    // Unlike emoji(), deviceProof() insists on a device key of exactly 32 bytes.
    EXPECT_FALSE(AgentKeys::deviceProof(seed, run(0, 31)));
    EXPECT_FALSE(AgentKeys::deviceProof(seed, run(0, 33)));
}

TEST(AgentKeys, FreshSeedsServeEveryDerivation)
{
    const QString a = AgentKeys::newSeed();
    EXPECT_NE(a, AgentKeys::newSeed());
    EXPECT_EQ(a.size(), 43);
    // The fallback to an empty string turns a refused seed into a length of 0 and a failed check.
    EXPECT_EQ(AgentKeys::post(a, u"box").value_or(QString()).size(), 43);
    EXPECT_EQ(AgentKeys::deviceProof(a, run(0, 32)).value_or(QString()).size(), 43);
}

} // namespace
} // namespace plivok
