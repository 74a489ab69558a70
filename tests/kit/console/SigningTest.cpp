/*
 * Pins the exact bytes that requests, answers and log entries are signed over, against fixed
 * expected values. The canonical query text becomes a line of the request statement, while
 * signatures over answers and log entries go through the same two steps, decodeServerSignature and
 * then serverSignatureValid. Key ids and six-word phrases are both read off the digest of one
 * made-up public key. A changed separator, escape or field position fails a comparison here, just
 * as it would stop two sides from agreeing on what was signed.
 */
#include "base/Base64Url.h"
#include "kit/console/ReruvuLog.h"
#include "kit/console/ReruvuSigning.h"
#include "kit/console/SixWords.h"

#include <gtest/gtest.h>

#include <set>

namespace plivok {
namespace {

// Expected digests, ids and signatures below were computed with Python's hashlib and cryptography.
const QString emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

QByteArray examplePublicKey()
{
    // The 0x04 marks an uncompressed point, and the bytes 0x01 to 0x40 after it bring the key to
    // 65 bytes. It is only hashed here, so it need not lie on the curve.
    QByteArray key(1, '\x04');
    for (int i = 1; i <= 64; ++i)
        key += char(i);
    return key;
}

TEST(RequestSigning, QueriesKeepTheirOrderAndEncodeEveryReservedByte)
{
    // The first two cases hold the same pairs swapped, so a canonicalQuery that sorted its keys
    // would fail one of them. A space becomes %20 and not a plus sign, non-ASCII text is escaped
    // per UTF-8 byte, and an empty value keeps its equals sign.
    const std::pair<ReruvuQuery, QString> cases[] = {
        {{{"okres", "24h"}, {"q", "a b&c"}}, "okres=24h&q=a%20b%26c"},
        {{{"q", "a b&c"}, {"okres", "24h"}}, "q=a%20b%26c&okres=24h"},
        {{{"h", "zażółć"}}, "h=za%C5%BC%C3%B3%C5%82%C4%87"},
        {{{"x", "Az09-._~"}}, "x=Az09-._~"},
        {{{"k=v", "a+b/c?"}}, "k%3Dv=a%2Bb%2Fc%3F"},
        {{{"powod", ""}}, "powod="},
        {{}, ""},
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(canonicalQuery(query), expected) << expected.toStdString();
}

TEST(RequestSigning, StatementIsEightLinesAndAGetCoversTheEmptyBody)
{
    // The 999 ms are dropped, not rounded up: the time line reads 1800000000.
    const WallTime at{std::chrono::milliseconds{1'800'000'000'999}};
    const auto get = requestStatement("GET", "/v1/teraz", {{"okres", "24h"}, {"q", "a b&c"}}, "ignored", at,
                                      "AAAAAAAAAAAAAAAAAAAAAAAA", "sesja-1");
    EXPECT_EQ(get.bytes, "reruvu v1 zapytanie\nGET\n/v1/teraz\nokres=24h&q=a%20b%26c\n" + emptyDigest.toLatin1()
                             + "\n1800000000\nAAAAAAAAAAAAAAAAAAAAAAAA\nsesja-1");
    EXPECT_EQ(get.time, "1800000000");
    EXPECT_EQ(get.nonce, "AAAAAAAAAAAAAAAAAAAAAAAA");

    // Having no query leaves its line empty, hence two newlines in a row after the path. Leaving
    // the line out would shift every field behind it.
    const auto post = requestStatement("POST", "/v1/wyjscie", {}, "{}", at, "n", "0ED3A6AB957FF6F5");
    EXPECT_EQ(post.bytes, "reruvu v1 zapytanie\nPOST\n/v1/wyjscie\n\n"
                          "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a\n1800000000\nn\n"
                          "0ED3A6AB957FF6F5");
}

TEST(RequestSigning, NoncesAre24UrlSafeCharactersAndNeverRepeat)
{
    std::set<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const auto nonce = reruvuNonce();
        // At six bits a character, 24 characters carry 18 bytes exactly, so no padding is needed.
        ASSERT_EQ(nonce.size(), 24);
        EXPECT_FALSE(Base64Url::hasForeignCharacter(nonce)) << nonce.toStdString();
        seen.insert(nonce);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(ResponseSigning, ServerSignatureOverTheStatementVerifiesInEitherAlphabet)
{
    const auto key = *Base64Url::decodeStandard(u"6kpsY+KcUgq+9VB7Ey7F+ZVHdq6+vnuSQh7qaRRG0iw=");
    const QString nonce = "NONCEnonceNONCEnonce-_09";
    const QByteArray body = R"({"blad":"serwer"})";
    const auto statement = responseStatement(nonce, 500, body);
    // One signature in two spellings: the standard alphabet with padding, then the URL-safe one
    // without.
    const QByteArray forms[] = {
        "5S8rtrFbR8jQMQRc81R9IgWYK2hV0GoOBdFZCqCHixPjWBIOFijwYAYc57hAbx31VwWEfsFG754HswTMJ+eeBA==",
        "5S8rtrFbR8jQMQRc81R9IgWYK2hV0GoOBdFZCqCHixPjWBIOFijwYAYc57hAbx31VwWEfsFG754HswTMJ-eeBA",
    };
    for (const auto& form : forms) {
        const auto signature = decodeServerSignature(form);
        ASSERT_TRUE(signature) << form.toStdString();
        EXPECT_TRUE(serverSignatureValid(key, *signature, statement));
        // Another nonce, status or body is another statement: a replayed or altered answer.
        EXPECT_FALSE(serverSignatureValid(key, *signature, responseStatement("other", 500, body)));
        EXPECT_FALSE(serverSignatureValid(key, *signature, responseStatement(nonce, 200, body)));
        EXPECT_FALSE(serverSignatureValid(key, *signature, responseStatement(nonce, 500, body + " ")));
        // A stored key of the wrong length fails every check, without an error.
        EXPECT_FALSE(serverSignatureValid(key.first(31), *signature, statement));
        EXPECT_FALSE(serverSignatureValid(key + '\0', *signature, statement));
    }
    EXPECT_FALSE(decodeServerSignature("not base64!"));
}

TEST(KeyIds, AreTheFirstEightDigestBytesInUpperCase)
{
    // Eight digest bytes give 16 hex digits. The display form shows the first eight in two groups
    // of four, and the seven-digit text comes back as it is.
    EXPECT_EQ(reruvuKeyId(examplePublicKey()), "0ED3A6AB957FF6F5");
    EXPECT_EQ(reruvuKeyIdDisplay("9F3A07C2D41B88E0"), "9F3A 07C2");
    EXPECT_EQ(reruvuKeyIdDisplay("9F3A07C"), "9F3A07C");
}

TEST(SixWords, ReadTheFirstSixDigestBytes)
{
    const std::array<QString, 6> example = {"sosna", "klucz", "kajet", "kubek", "mewa", "miotla"};
    EXPECT_EQ(sixWordsOfDigest(QByteArray::fromHex("0011ff8001fe")), example);
    const std::array<QString, 6> ofKey = {"kolano", "szron", "worek", "bilet", "nitka", "organy"};
    EXPECT_EQ(sixWords(examplePublicKey()), ofKey);
    // A byte picks its word whatever its position: 00 gives sosna and 01 gives mewa in both
    // digests, and a repeated byte repeats its word.
    const std::array<QString, 6> twice = {"mewa", "mewa", "sosna", "sosna", "sosna", "sosna"};
    EXPECT_EQ(sixWordsOfDigest(QByteArray::fromHex("010100000000")), twice);
}

TEST(AuditLog, EntryHashAndSignedStatement)
{
    // The hash covers this text as it stands, so reordering the JSON members or adding a space
    // would change it.
    const QString content = QString::fromUtf8(
        R"({"n":1,"at":1800000000,"kto":"9F3A07C2D41B88E0","imie":"Ala","rodzaj":"wejscie","tekst":"zażółć"})");
    const auto hash = reruvuLogHash(QString(64, QLatin1Char('0')), content);
    EXPECT_EQ(hash, "79ecc7995a2fa27695fa289b44b92886693e9bcd7ef610ffba80ac11ed35ce25");
    // The first line differs from that of a request statement, so a signature over one kind does
    // not verify as the other.
    EXPECT_EQ(reruvuEntryStatement(hash), "reruvu v1 wpis\n" + hash.toLatin1());

    const auto key = *Base64Url::decodeStandard(u"6kpsY+KcUgq+9VB7Ey7F+ZVHdq6+vnuSQh7qaRRG0iw=");
    const auto signature =
        decodeServerSignature("AhBwvir4YZ74JIbmJAcpFj28Kz53fuRP9QcvHhwsnrxwC-RU9jhXSNFiUzfOX1vupioQgIhuKn5Zj8SjTQyfBA");
    ASSERT_TRUE(signature);
    EXPECT_TRUE(serverSignatureValid(key, *signature, reruvuEntryStatement(hash)));
}

} // namespace
} // namespace plivok
