/*
 * Checks SHA-256 and the three constructions built on it, HMAC, HKDF and PBKDF2, against published
 * vectors and values computed in Python. Each table runs through one loop that compares hex, so a
 * new vector needs just a new row. Besides the ordinary cases, the tests fix what happens at the
 * edges: empty keys and salts are accepted, while lengths or round counts outside the allowed
 * range raise a CryptoError. Verifying a code reports a mismatch as false instead.
 */
#include "base/CryptoError.h"
#include "base/Hkdf.h"
#include "base/HmacSha256.h"
#include "base/Pbkdf2.h"
#include "base/Sha256.h"

#include "tests/base/CryptoHex.h"

#include <gtest/gtest.h>

using namespace plivok;
using plivok::test::hexOf;
using plivok::test::unhex;

TEST(Sha256, MatchesPublishedDigestsAtOnceAndInPieces)
{
    struct Case {
        QByteArray data;
        const char* digest;
    };
    // FIPS 180-2 examples
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {QByteArray(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [data, digest] : cases) {
        EXPECT_EQ(hexOf(Sha256::hash(data)), digest);
        Sha256 pieces;
        // 4093 is 63 blocks of 64 bytes plus 61, so pieces end inside a block and the hash has to
        // carry the rest over. The million bytes make 244 full pieces and one of 1308. Empty data
        // skips the loop, which tests finishing with nothing added.
        for (qsizetype at = 0; at < data.size(); at += 4093)
            pieces.add(QByteArrayView{data}.sliced(at, std::min<qsizetype>(4093, data.size() - at)));
        EXPECT_EQ(hexOf(pieces.finish()), digest);
        // Uses the object again after finish; leftover state from the first digest would change
        // the second.
        EXPECT_EQ(hexOf(pieces.add(data).finish()), digest) << "finishing starts afresh";
    }
}

TEST(HmacSha256, MatchesRfc4231AndTakesAnEmptyKey)
{
    struct Case {
        QByteArray key, message;
        const char* code;
    };
    // The 131-byte key is longer than the 64-byte block, so HMAC hashes it first and uses the
    // digest as the key. The empty key is allowed and has a code of its own.
    const Case cases[] = {
        {unhex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {QByteArray(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        // Python's hmac module
        {"", "message", "eb08c1f56d5ddee07f7bdf80468083da06b64cf4fac64fe3a90883df5feacae4"},
    };
    for (const auto& [key, message, code] : cases) {
        EXPECT_EQ(hexOf(HmacSha256::code(key, message)), code) << message.data();
        EXPECT_TRUE(HmacSha256::verify(key, message, unhex(code)));
    }
}

TEST(HmacSha256, VerifiesOnlyTheWholeCode)
{
    const QByteArray key = "key";
    const auto code = HmacSha256::code(key, "message");
    // Copies the code into a byte array, so it can be altered and shortened below.
    const QByteArray whole{reinterpret_cast<const char*>(code.data()), qsizetype(code.size())};
    auto changed = whole;
    // Flips the lowest bit of the last byte, which a comparison that stops early would miss.
    changed[31] = char(changed[31] ^ 1);
    EXPECT_FALSE(HmacSha256::verify(key, "message", changed));
    // A correct first half is no match: truncated codes are refused, and so is an empty one.
    EXPECT_FALSE(HmacSha256::verify(key, "message", whole.first(16)));
    EXPECT_FALSE(HmacSha256::verify(key, "message", {}));
    EXPECT_FALSE(HmacSha256::verify(key, "massage", whole));
}

TEST(Hkdf, MatchesRfc5869WithEmptySaltAsTheDefault)
{
    // prk is the expected result of the extract step alone and okm that of the whole derivation,
    // so a failure shows which step is wrong. Output comes in 32-byte blocks: length 42 takes two
    // and 82 takes three, with the last one cut.
    struct Case {
        QByteArray ikm, salt, info;
        qsizetype length;
        const char *prk, *okm;
    };
    const Case cases[] = {
        {unhex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), unhex("000102030405060708090a0b0c"),
         unhex("f0f1f2f3f4f5f6f7f8f9"), 42, "077709362c2e32df0ddc3f0dc47bba6390b6c73bb50f9c3122ec844ad7c2b3e5",
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {unhex(
             "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f30313233"
             "3435363738393a3b3c3d3e3f404142434445464748494a4b4c4d4e4f"),
         unhex(
             "606162636465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f808182838485868788898a8b8c8d8e8f90919293"
             "9495969798999a9b9c9d9e9fa0a1a2a3a4a5a6a7a8a9aaabacadaeaf"),
         unhex(
             "b0b1b2b3b4b5b6b7b8b9babbbcbdbebfc0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdddedfe0e1e2e3"
             "e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"),
         82, "06a6b88c5853361a06104c9ceb35b45cef760014904671014a193f40c15fc244",
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2f"
         "09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {unhex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"),
         {},
         {},
         42,
         "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04",
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
        // Python's hmac module: no input keying material at all
        {{},
         {},
         {},
         32,
         "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad",
         "eb70f01dede9afafa449eee1b1286504e1f62388b3f7dd4f956697b0e828fe18"},
    };
    for (const auto& [ikm, salt, info, length, prk, okm] : cases) {
        // The argument order differs: extract takes the salt first, derive the keying material.
        // Both are byte strings, so the compiler would not notice a swap.
        EXPECT_EQ(hexOf(Hkdf::extract(salt, ikm).view()), prk);
        EXPECT_EQ(hexOf(Hkdf::derive(ikm, salt, info, length).view()), okm);
    }
    // HMAC fills a short key with zeros up to 64 bytes, so no salt and 32 zero bytes become the
    // same key. The expected value is the prk of the third case above.
    EXPECT_EQ(hexOf(Hkdf::extract(QByteArray(32, 0), unhex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b")).view()),
              "19ef24a32c717b167f33a91d6f648bdf96596776afdb6377ac434c1c293ccb04")
        << "an empty salt is the same as 32 zero bytes";
}

TEST(Hkdf, RefusesLengthsAndKeysTheStandardDoesNotAllow)
{
    const QByteArray prk(32, 'k');
    // The longest output is 255 blocks of 32 bytes, as the block counter is a single byte.
    EXPECT_EQ(Hkdf::expand(prk, {}, Hkdf::maxLength).size(), 8160);
    // No output, one byte too much (8161), and a key one byte shorter than a SHA-256 digest.
    const std::pair<QByteArray, qsizetype> refused[] = {{prk, 0}, {prk, Hkdf::maxLength + 1}, {prk.first(31), 32}};
    for (const auto& [key, length] : refused)
        EXPECT_THROW((void)Hkdf::expand(key, {}, length), CryptoError) << length;
}

TEST(Pbkdf2, MatchesRfc7914AndTakesShortSaltsAndFewRounds)
{
    struct Case {
        QByteArray password, salt;
        std::uint32_t iterations;
        qsizetype length;
        const char* key;
    };
    // 64 bytes need two blocks of output, and 16 cut a single one short. The sizes 9 and 5 in the
    // last row are needed because the text contains a NUL, where a constructor without a size
    // would stop at "pass" and "sa". The zero byte must count as part of the password.
    const Case cases[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30b"
         "d509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d0"
         "78478f62b397f33c8d"},
        // Python's hashlib
        {"", "", 1, 32, "f7ce0b653d2d72a4108cf5abe912ffdd777616dbbb27a70e8204f3ae2d0f6fad"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16, "89b69d0516f829893c696226650a8687"},
    };
    for (const auto& [password, salt, iterations, length, key] : cases)
        EXPECT_EQ(hexOf(Pbkdf2::sha256(password, salt, iterations, length).view()), key) << iterations;
}

TEST(Pbkdf2, RefusesNoRoundsAndNoOutput)
{
    // Each pair breaks one rule and keeps the other, so both checks are tested separately: zero
    // rounds with a good length, then one round with no output.
    for (const auto& [iterations, length] : {std::pair<std::uint32_t, qsizetype>{0, 32}, {1, 0}}) {
        try {
            (void)Pbkdf2::sha256("password", "salt", iterations, length);
            // Reached only if the call returns. The try block is written out because EXPECT_THROW
            // checks the type of the exception but not its kind.
            ADD_FAILURE() << iterations << " " << length;
        } catch (const CryptoError& error) {
            EXPECT_EQ(error.kind(), CryptoError::Kind::badInput);
        }
    }
}
