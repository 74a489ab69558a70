/*
 * Checks public handles, the comparison of names that look alike, and signed proofs that a handle
 * belongs to a key. Typed text loses its blanks and one "@", is lowercased and then tested against
 * the handle rules. Look-alike keys and skeletons fold confusable letters to one spelling, so that
 * two names can be compared by equality. A proof is an 8-byte expiry followed by a 64-byte
 * signature, checked against a list of directory keys at a given time.
 */
#include "Vectors.h"

#include "kit/identity/Handle.h"
#include "kit/identity/NameProof.h"
#include "kit/identity/NameSkeleton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace vectors;
using Problem = Handle::Problem;

TEST(Handle, WithoutAtTrimsAndTakesOneAt)
{
    // Trimming comes first and only one "@" is taken. Blanks behind the "@" therefore stay, and
    // "@@kot" keeps an "@" that the rules then refuse.
    EXPECT_EQ(Handle::withoutAt(u"  @kot\n"), u"kot");
    EXPECT_EQ(Handle::withoutAt(u"@@kot"), u"@kot");
    EXPECT_EQ(Handle::withoutAt(u"@ kot"), u" kot");
    EXPECT_EQ(Handle::withoutAt(u"\u2003kot\u0085"), u"kot");
}

TEST(Handle, Rules)
{
    const QString twenty = u"abcdefghij.klmnopqrs"_s;
    // Several rows pin which problem wins. "a.b" has three characters but only two besides its
    // separator, so it is too short, while "a_b_c" with three passes. "a..b" has two as well but
    // reports its characters, so that check precedes this minimum. The upper limit precedes both.
    const std::pair<QString, std::optional<Problem>> cases[] = {
        {u"kot"_s, std::nullopt},
        {u"a_b_c"_s, std::nullopt},
        {twenty, std::nullopt},
        {twenty + u"t"_s, Problem::length},
        {u"ab"_s, Problem::length},
        {u"a.b"_s, Problem::length},
        {u"a..b"_s, Problem::characters},
        {u"a._b"_s, Problem::characters},
        {u"a__bc"_s, Problem::characters},
        {u"abc."_s, Problem::characters},
        {u"a1_"_s, Problem::characters},
        {u"1abc"_s, Problem::characters},
        {u"_abc"_s, Problem::characters},
        {u"Kot"_s, Problem::characters},
        {u"k-t0"_s, Problem::characters},
        {u"@kot"_s, Problem::characters},
        {QString(10, u'a').replace(u"a"_s, u"a\u0301"_s), Problem::characters},
        {QString(11, u'a').replace(u"a"_s, u"a\u0301"_s), Problem::length},
    };
    for (const auto& [text, problem] : cases)
        EXPECT_EQ(Handle::problem(text), problem) << text.toStdString();
    EXPECT_EQ(Handle::problemTyped(u"@@kot"), Problem::characters);
    // Checking typed text does not lowercase it, so a capital is reported here, whereas parse
    // accepts "Kot" and returns "kot".
    EXPECT_EQ(Handle::problemTyped(u"Kot"), Problem::characters);
}

TEST(Handle, ParseGivesTheNormalForm)
{
    EXPECT_EQ(Handle::parse(u" @Zielony_Kot "), u"zielony_kot");
    EXPECT_EQ(Handle::parse(u"Kot"), u"kot");
    EXPECT_FALSE(Handle::parse(u"@ab"));
    EXPECT_FALSE(Handle::parse(u"ko t"));
    // The normal form is what parse returns. Input that parse would still have to trim or
    // lowercase is not normal.
    EXPECT_TRUE(Handle::isNormal(u"kot"));
    EXPECT_FALSE(Handle::isNormal(u"Kot"));
    EXPECT_FALSE(Handle::isNormal(u" kot"));
}

TEST(Handle, NormalizeTakesTheFirstWordInAscii)
{
    // Only the first word counts, and a hyphen ends it as a blank does. The result must itself be
    // a valid handle: "po" is too short and "7dni" starts with a digit, so neither gives one. A
    // word of 25 letters is cut to the limit of 20.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"Żółta łódź"_s, u"zolta"_s},      {u"Привет мир"_s, u"privet"_s},
        {u"Po co"_s, std::nullopt},         {u"7dni"_s, std::nullopt},
        {u"Anna-Maria Nowak"_s, u"anna"_s}, {u"abcdefghijklmnopqrstuvwxy z"_s, u"abcdefghijklmnopqrst"_s},
        {u"..."_s, std::nullopt},
    };
    for (const auto& [text, handle] : cases)
        EXPECT_EQ(Handle::normalize(text), handle) << text.toStdString();
}

TEST(Handle, LookalikeKeysFoldConfusables)
{
    // Letter by letter: m gives rn, 0 gives o, w gives vv, and i and 1 both give l.
    EXPECT_EQ(Handle::confusableFold(u"m0wi1"), u"rnovvll");
    EXPECT_EQ(Handle::confusableFold(u""), u"");
    // The fold knows lowercase only, and an "i" that carries a combining accent is another
    // character, so both pass through unchanged.
    EXPECT_EQ(Handle::confusableFold(u"W"), u"W");
    EXPECT_EQ(Handle::confusableFold(u"i\u0301"), u"i\u0301");
    // The key also drops separators: "stary.wilk" loses its dot, w becomes vv and i becomes l,
    // which is what "starywi1k" gives as well.
    EXPECT_EQ(Handle::lookalikeKey(u"stary.wilk"), u"staryvvllk");
    EXPECT_EQ(Handle::lookalikeKey(u"starywi1k"), u"staryvvllk");
    EXPECT_EQ(Handle::lookalikeKey(u"kot.w"), Handle::lookalikeKey(u"k0t_vv"));
}

TEST(NameSkeleton, NamesThatLookAlikeShareASkeleton)
{
    // Case, accents, character width, blanks and punctuation disappear before the fold. "Zielony
    // Most" shows the rest: i becomes l and m becomes rn. A name of punctuation alone has an empty
    // skeleton, so such names all compare equal.
    const std::pair<QString, QString> cases[] = {
        {u"Łąka"_s, u"laka"_s},     {u"Zielony Most"_s, u"zlelonyrnost"_s},
        {u"café"_s, u"cafe"_s},     {u"cafe\u0301"_s, u"cafe"_s},
        {u" .,!? -"_s, u""_s},      {u"ＡＢＣ"_s, u"abc"_s},
        {u"Ko\u200bt"_s, u"kot"_s},
    };
    for (const auto& [name, skeleton] : cases)
        EXPECT_EQ(NameSkeleton::skeleton(name), skeleton) << name.toStdString();
    // Cyrillic а, о, р and с in place of the Latin letters.
    EXPECT_EQ(NameSkeleton::skeleton(u"P\u0430\u0441\u043e"), NameSkeleton::skeleton(u"Paco"));
    // These four Cyrillic letters look like "panb" at most in part: the third maps to h by its
    // capital shape, and the fourth to b.
    EXPECT_EQ(NameSkeleton::skeleton(u"\u0440\u0430\u043d\u0432"), u"pahb");
}

TEST(NameSkeleton, EveryRowOfTheTableCanMatch)
{
    // The look-alike table as published, with the skeleton each letter must give once "m", "w" and "i"
    // are folded further.
    struct Row {
        char32_t from;
        char32_t to;
        const char16_t* skeleton;
    };
    const Row rows[] = {
        {0x0430, U'a', u"a"}, {0x0435, U'e', u"e"},  {0x043E, U'o', u"o"}, {0x0440, U'p', u"p"},  {0x0441, U'c', u"c"},
        {0x0443, U'y', u"y"}, {0x0445, U'x', u"x"},  {0x0456, U'i', u"l"}, {0x0458, U'j', u"j"},  {0x0455, U's', u"s"},
        {0x043A, U'k', u"k"}, {0x043C, U'm', u"rn"}, {0x0442, U't', u"t"}, {0x043D, U'h', u"h"},  {0x0432, U'b', u"b"},
        {0x0251, U'a', u"a"}, {0x03B1, U'a', u"a"},  {0x03BF, U'o', u"o"}, {0x03C1, U'p', u"p"},  {0x03BD, U'v', u"v"},
        {0x03C4, U't', u"t"}, {0x03BA, U'k', u"k"},  {0x03B9, U'i', u"l"}, {0x0131, U'i', u"l"},  {0x04CF, U'l', u"l"},
        {0x0501, U'd', u"d"}, {0x04BB, U'h', u"h"},  {0x051B, U'q', u"q"}, {0x051D, U'w', u"vv"}, {0x0461, U'w', u"vv"},
        {0x03C5, U'u', u"u"}, {0x03F2, U'c', u"c"},
    };
    // Comparing whole maps catches an entry added to the table without a row here, which the
    // row-by-row check would miss.
    std::map<char32_t, char32_t> table;
    for (const Row& row : rows) {
        table.emplace(row.from, row.to);
        EXPECT_EQ(NameSkeleton::skeleton(QString::fromUcs4(&row.from, 1)), QString::fromUtf16(row.skeleton))
            << std::hex << unsigned(row.from);
    }
    EXPECT_EQ(NameSkeleton::lookalikes(), table);
    // The lunate sigma would become a final sigma under compatibility normalisation; it is mapped first.
    EXPECT_EQ(NameSkeleton::skeleton(u"\u03f2at"), u"cat");
}

const WallTime proofTime{std::chrono::seconds{1'750'000'000}};

TEST(NameProof, HoldsForItsNameAndKeyUntilItsExpirySecond)
{
    const QByteArray proof = b64(nameProof);
    const std::vector<QByteArray> keys{b64(directoryKey)};
    const QByteArray who = b64(personKey);
    EXPECT_TRUE(NameProof::verify(proof, u"zofia", who, keys, proofTime));
    // Expiry is compared in whole seconds: a proof still holds 999 milliseconds into its expiry
    // second and fails one millisecond later.
    const WallTime last{std::chrono::seconds{nameProofExpiry} + std::chrono::milliseconds{999}};
    EXPECT_TRUE(NameProof::verify(proof, u"zofia", who, keys, last));
    EXPECT_FALSE(NameProof::verify(proof, u"zofia", who, keys, last + std::chrono::milliseconds{1}));
    // The name must be given in normal form. The check does not strip an "@" or lowercase, so
    // callers have to parse first.
    EXPECT_FALSE(NameProof::verify(proof, u"@zofia", who, keys, proofTime));
    EXPECT_FALSE(NameProof::verify(proof, u"ZOFIA", who, keys, proofTime));
    EXPECT_FALSE(NameProof::verify(proof, u"zofia", b64(phoneKey), keys, proofTime));
    // The length must be exactly 72 bytes, so one less or one more is refused.
    EXPECT_FALSE(NameProof::verify(proof.left(71), u"zofia", who, keys, proofTime));
    EXPECT_FALSE(NameProof::verify(proof + 'x', u"zofia", who, keys, proofTime));
    EXPECT_FALSE(NameProof::verify(proof, u"zofia", who, {}, proofTime));
    // Keys that are too short or do not match are passed over, and the search goes on to the
    // third. With an empty list nothing verifies.
    const std::vector<QByteArray> second{b64(directoryKey).left(31), QByteArray(32, 0), b64(directoryKey)};
    EXPECT_TRUE(NameProof::verify(proof, u"zofia", who, second, proofTime));
}

TEST(NameProof, ExpiryWithTheTopBitSetIsRefusedEvenWhenSigned)
{
    const Ed25519::PrivateKey directory = Ed25519::PrivateKey::fromSeed(filled(7));
    // The value is 2 to the power 63, one more than a signed 64-bit number can hold. Read as
    // signed it would turn negative.
    const QByteArray expiry = QByteArray::fromHex("8000000000000000");
    const QByteArray payload = NameProof::payload(u"zofia", b64(personKey), expiry);
    // The signed message is the 14-character label, its zero byte and the payload, hence the
    // length 15.
    const auto sig = directory.sign(QByteArray("plivok v1 name", 15) + payload);
    const QByteArray proof = expiry + bytesOf(sig).toByteArray();
    EXPECT_FALSE(NameProof::expiry(proof));
    const std::vector<QByteArray> keys{b64(directoryKey)};
    EXPECT_FALSE(NameProof::verify(proof, u"zofia", b64(personKey), keys, proofTime));
}

TEST(NameProof, ExpiryAndTrustedKeys)
{
    // The expiry is big-endian: hex 65000000 is 1694498816. Reading it does not check the
    // signature, so the 64 filler bytes do no harm here.
    EXPECT_EQ(NameProof::expiry(QByteArray::fromHex("0000000065000000") + QByteArray(64, 0)), 1'694'498'816);
    EXPECT_EQ(NameProof::expiry(b64(nameProof)), nameProofExpiry);
    EXPECT_FALSE(NameProof::expiry(QByteArray(73, 0)));
    EXPECT_EQ(NameProof::trustedKeys(QString::fromLatin1(directoryKey)), std::vector{b64(directoryKey)});
    EXPECT_TRUE(NameProof::trustedKeys(std::nullopt).empty());
    // A key text with padding is not accepted and yields an empty list, under which no proof
    // verifies.
    EXPECT_TRUE(NameProof::trustedKeys(QString::fromLatin1(directoryKey) + u"="_s).empty());
}

} // namespace
} // namespace plivok
