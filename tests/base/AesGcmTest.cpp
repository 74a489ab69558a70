/*
 * Checks AES-256-GCM sealing and opening against published vectors, then against altered input,
 * wrong lengths and parallel use. Sealing yields the ciphertext with its 16-byte tag appended, and
 * the combined form puts the 12-byte nonce in front of that. Expected refusals go through one
 * helper that turns a thrown CryptoError into its kind, so a test can tell a failed authentication
 * (rejected) from a bad key (badKey) or nonce length (badInput).
 */
#include "base/AesGcm.h"
#include "base/CryptoError.h"

#include "tests/base/CryptoHex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace plivok;
using plivok::test::hexOf;
using plivok::test::unhex;

namespace {

// Runs the operation and returns the kind of the CryptoError it throws. If nothing is thrown, a
// test failure is recorded first, so the library value returned after it is only a filler. An
// exception of another type passes through to the test framework.
CryptoError::Kind refusal(auto&& operation)
{
    try {
        operation();
    } catch (const CryptoError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no refusal";
    return CryptoError::Kind::library;
}

} // namespace

TEST(AesGcm, MatchesNistVectors)
{
    // The fields are hex. The cases cover no data at all, only associated data, only plaintext,
    // and both together with 51 bytes of plaintext, which is not a multiple of the 16-byte block.
    struct Case {
        const char *key, *nonce, *plaintext, *aad, *ciphertext, *tag;
    };
    // NIST CAVS gcmEncryptExtIV256
    const Case cases[] = {
        {"b52c505a37d78eda5dd34f20c22540ea1b58963cf8e5bf8ffa85f9f2492505b4", "516c33929df5a3284ff463d7", "", "", "",
         "bdc1ac884d332457a1d2664f168c76f0"},
        {"78dc4e0aaf52d935c3c01eea57428f00ca1fd475f5da86a49c8dd73d68c8e223", "d79cf22d504cc793c3fb6c8a", "",
         "b96baa8c1c75a671bfb2d08d06be5f36", "", "3e5d486aa2e30b22e040b85723a06e76"},
        {"31bdadd96698c204aa9ce1448ea94ae1fb4a9a0b3c9d773b51bb1822666b8f22", "0d18e06c7c725ac9e362e1ce",
         "2db5168e932556f8089a0622981d017d", "", "fa4362189661d163fcd6a56d8bf0405a",
         "d636ac1bbedd5cc3ee727dc2ab4a9489"},
        {"24501ad384e473963d476edcfe08205237acfd49b5b8f33857f8114e863fec7f", "9ff18563b978ec281b3f2794",
         "27f348f9cdc0c5bd5e66b1ccb63ad920ff2219d14e8d631b3872265cf117ee86757accb158bd9abb3868fdc0d0b074b5f01b2c",
         "adb5ec720ccf9898500028bf34afccbcaca126ef",
         "eb7cb754c824e8d96f7c6d9b76c7d26fb874ffbf1d65c6f64a698d839b0b06145dae82057ad55994cf59ad7f67c0fa5e85fab8",
         "bc95c532fecc594c36d1550286a7a3f0"},
    };
    for (const auto& [key, nonce, plaintext, aad, ciphertext, tag] : cases) {
        AesGcm aead{unhex(key)};
        const auto sealed = aead.seal(unhex(nonce), unhex(plaintext), unhex(aad));
        EXPECT_EQ(hexOf(sealed), std::string(ciphertext) + tag);
        EXPECT_EQ(hexOf(aead.open(unhex(nonce), sealed, unhex(aad))), plaintext) << "one object seals and opens";
        const auto combined = aead.sealCombined(unhex(nonce), unhex(plaintext), unhex(aad));
        // The combined layout is nonce, ciphertext, tag, which is why openCombined needs no nonce
        // argument.
        EXPECT_EQ(hexOf(combined), std::string(nonce) + ciphertext + tag);
        EXPECT_EQ(hexOf(aead.openCombined(combined, unhex(aad))), plaintext);
    }
}

TEST(AesGcm, RefusesEveryChange)
{
    // NIST CAVS gcmDecrypt256, a case marked FAIL
    AesGcm nist{unhex("9a0343f850a6427120f764789ffec6d237447b898fbf51d2182f065d3861497d")};
    EXPECT_EQ(refusal([&] {
                  (void)nist.open(unhex("3deef6f453dd70d92143adcd"),
                                  unhex("e93165935ac18e3a2845d15fe31a9286f5fc50d18766bc3d9e16dd136d45816b"),
                                  unhex("dbb8226a624520863db6897017b2a4f8"));
              }),
              CryptoError::Kind::rejected);

    AesGcm aead{QByteArray(32, 'k')};
    const QByteArray nonce(12, 'n');
    const auto sealed = aead.seal(nonce, "plaintext", "aad");
    // The 9 plaintext bytes seal to 9 + 16 = 25 bytes, so the flipped bit visits the ciphertext
    // first and then the tag.
    for (qsizetype at = 0; at < sealed.size(); ++at) {
        auto changed = sealed;
        changed[at] = char(changed[at] ^ 0x80);
        EXPECT_EQ(refusal([&] { (void)aead.open(nonce, changed, "aad"); }), CryptoError::Kind::rejected) << at;
    }
    const auto otherNonce = QByteArray(11, 'n') + 'm';
    EXPECT_EQ(refusal([&] { (void)aead.open(otherNonce, sealed, "aad"); }), CryptoError::Kind::rejected);
    EXPECT_EQ(refusal([&] { (void)aead.open(nonce, sealed, "aae"); }), CryptoError::Kind::rejected);
    // 15 bytes cannot even hold a tag. This must be reported like a forgery, not as bad input.
    EXPECT_EQ(refusal([&] { (void)aead.open(nonce, sealed.first(15), "aad"); }), CryptoError::Kind::rejected);
    // 27 is one byte short of the smallest combined message, 12 of nonce plus 16 of tag.
    EXPECT_EQ(refusal([&] { (void)aead.openCombined(QByteArray(27, 0)); }), CryptoError::Kind::rejected);
    EXPECT_EQ(aead.open(nonce, sealed, "aad"), "plaintext") << "a refusal leaves the object usable";
}

TEST(AesGcm, RefusesKeysAndNoncesOfAnotherLength)
{
    // 16 bytes would be a valid AES-128 key, but here a key has exactly 32 bytes.
    for (const auto length : {0, 16, 31, 33})
        EXPECT_EQ(refusal([&] { AesGcm{QByteArray(length, 'k')}; }), CryptoError::Kind::badKey) << length;
    AesGcm aead{QByteArray(32, 'k')};
    for (const auto length : {0, 8, 11, 13, 16})
        EXPECT_EQ(refusal([&] { (void)aead.seal(QByteArray(length, 'n'), "x"); }), CryptoError::Kind::badInput);
}

TEST(AesGcm, SeparateObjectsSealInParallel)
{
    const QByteArray key(32, 'k');
    const QByteArray plaintext(1 << 20, 'p');
    const auto expected = AesGcm{key}.seal(QByteArray(12, 0), plaintext);
    std::vector<QByteArray> results(4);
    std::vector<std::thread> threads;
    // Each thread has its own AesGcm and writes to its own element of a vector sized beforehand,
    // so nothing is shared but the constant inputs.
    for (auto& result : results)
        threads.emplace_back([&] {
            AesGcm own{key};
            for (int i = 0; i < 8; ++i)
                result = own.seal(QByteArray(12, 0), plaintext);
        });
    for (auto& thread : threads)
        thread.join();
    // Compared as a bool, because EXPECT_EQ would print a mebibyte of bytes on a mismatch. The
    // joins above must come first, since they make the results readable here.
    for (const auto& result : results)
        EXPECT_TRUE(result == expected);
}
