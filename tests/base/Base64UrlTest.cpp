/*
 * Pins down the readings of Base64 text and the two ways of writing it. The strict URL-safe
 * reading accepts a single spelling per value, the lenient one takes either alphabet with or
 * without padding, and the standard one insists on its own alphabet and on padding. A refused text
 * gives a result that tests false, while an empty text is a valid encoding of no bytes.
 */
#include "base/Base64Url.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// Reads up to the terminating NUL, so it suits plain text and not data with zero bytes inside.
QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

} // namespace

// RFC 4648 §10 test vectors, in the URL-safe alphabet without padding.
TEST(Base64Url, EncodesTheRfcVectorsWithoutPadding)
{
    // Lengths 0 to 6 meet each remainder modulo 3 twice or more. For "f", 0x66 is 011001 10;
    // filled up with zeros it becomes 25 and 32, hence "Zg".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, text] : cases) {
        EXPECT_EQ(Base64Url::encode(bytes(plain)), QString(text)) << plain;
        EXPECT_EQ(Base64Url::decode(QString(text)), bytes(plain)) << text;
    }
}

TEST(Base64Url, UsesTheUrlSafeAlphabet)
{
    // Expected from Python's base64.urlsafe_b64encode and b64encode.
    const QByteArray high = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff0001");
    // 18 bytes make exactly 24 characters, so no padding is due and the two texts differ only in -
    // and _ against + and /.
    EXPECT_EQ(Base64Url::encode(high), u"8PHy8_T19vf4-fr7_P3-_wAB");
    EXPECT_EQ(Base64Url::encodeStandard(high), u"8PHy8/T19vf4+fr7/P3+/wAB");
    // 0xfbff splits into 62, 63 and 60, which gives both special characters and the "8".
    EXPECT_EQ(Base64Url::encode(QByteArray::fromHex("fbff")), u"-_8");
    EXPECT_EQ(Base64Url::encodeStandard(QByteArray::fromHex("fbff")), u"+/8=");
}

TEST(Base64Url, StrictReadingAcceptsOneTextPerValue)
{
    // Accepting "Zh" would give "f" a second spelling: h is 100001, and its last four bits belong
    // to no byte.
    const char* refused[] = {
        "Zg==",    // padding
        "Zg=",     // partial padding
        "+/8",     // standard alphabet
        "Zm9v\n",  // trailing line break
        " Zm9v",   // blank
        "Zm9vY",   // a length no byte string has
        "Zh",      // unused trailing bits set
        "Zm9=vYg", // padding inside
        "Zm9vYgé", // not ASCII
    };
    for (const char* text : refused)
        EXPECT_FALSE(Base64Url::decode(QString::fromUtf8(text))) << text;
}

TEST(Base64Url, StrictReadingChecksTheCount)
{
    // The count is in decoded bytes, not characters: "Zm9v" has four characters but holds three
    // bytes.
    EXPECT_EQ(Base64Url::decode(u"Zm9v", 3), bytes("foo"));
    EXPECT_FALSE(Base64Url::decode(u"Zm9v", 2));
    EXPECT_FALSE(Base64Url::decode(u"Zm9v", 4));
    EXPECT_EQ(Base64Url::decode(u"", 0), QByteArray());
    EXPECT_FALSE(Base64Url::decode(u"", 1));
}

TEST(Base64Url, OnlySixteenLastCharactersEndAThirtyTwoByteKey)
{
    // 32 bytes are 256 bits. 42 characters carry 252, so the last one carries 4 and its two low
    // bits must be zero. That leaves the positions divisible by 4: A is 0, E is 4, up to 8 at 60.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    QString accepted;
    for (const QChar last : alphabet)
        if (Base64Url::decode(QString(42, u'A') + last, 32))
            accepted += last;
    EXPECT_EQ(accepted, u"AEIMQUYcgkosw048");
}

TEST(Base64Url, LenientReadingTakesBothAlphabetsAndPadding)
{
    const std::pair<const char*, QByteArray> accepted[] = {
        {"Zg", bytes("f")},
        {"Zg=", bytes("f")},
        {"Zg==", bytes("f")},
        {"+/8=", QByteArray::fromHex("fbff")},
        {"-_8", QByteArray::fromHex("fbff")},
        {"-/8", QByteArray::fromHex("fbff")},
        {"Zh", bytes("f")}, // unused bits ignored
        {"", QByteArray()},
    };
    for (const auto& [text, expected] : accepted)
        EXPECT_EQ(Base64Url::decodeLenient(QString(text)), expected) << text;

    // Padding may be missing or incomplete, but not excessive, misplaced or after a full group of
    // four. "Zm9vY===" has a length divisible by 4, yet its fifth character carries just 6 bits.
    const char* refused[] = {"Zg===", "Z", "Zm9vY===", "Zg ==", "Zm9v\n", "Zg=a", "=", "Zm9v===="};
    for (const char* text : refused)
        EXPECT_FALSE(Base64Url::decodeLenient(QString(text))) << text;
}

TEST(Base64Url, StandardReadingWantsPadding)
{
    EXPECT_EQ(Base64Url::decodeStandard(u"Zg=="), bytes("f"));
    EXPECT_EQ(Base64Url::decodeStandard(u"+/8="), QByteArray::fromHex("fbff"));
    EXPECT_FALSE(Base64Url::decodeStandard(u"Zg"));
    EXPECT_FALSE(Base64Url::decodeStandard(u"-_8="));
    // Four characters long, but a single data character cannot make a byte.
    EXPECT_FALSE(Base64Url::decodeStandard(u"Z==="));
}

TEST(Base64Url, ForeignCharacters)
{
    EXPECT_FALSE(Base64Url::hasForeignCharacter(u""));
    EXPECT_FALSE(Base64Url::hasForeignCharacter(u"Az09-_"));
    // Padding counts as foreign too, as do the two characters of the standard alphabet.
    for (const char* text : {"a=", "a+", "a/", "a b", "ą"})
        EXPECT_TRUE(Base64Url::hasForeignCharacter(QString::fromUtf8(text))) << text;
}
