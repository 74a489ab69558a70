/*
 * Tests Ed25519 signing and verifying against the RFC vectors, then the inputs that must be turned
 * down. Private keys come from a 32-byte seed or from generation, and the public key and
 * signatures follow from the seed alone. Bad public keys and signatures give false, while a seed
 * of the wrong length throws. The refusal tests cover keys and signatures that can satisfy the
 * curve equation and still must not pass.
 */
#include "base/Ed25519.h"
#include "base/CryptoError.h"

#include "tests/base/CryptoHex.h"

#include <gtest/gtest.h>

using namespace plivok;
using plivok::test::hexOf;
using plivok::test::unhex;

TEST(Ed25519, SignsAndVerifiesRfc8032Vectors)
{
    // The fields are hex: 32 bytes of seed and of public key, 64 of signature, which is the point
    // R followed by the number S.
    struct Case {
        const char *seed, *publicKey, *message, *signature;
    };
    const Case cases[] = {
        {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
         "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
         "24655141438e7a100b"},
        {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
         "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302a"
         "eeb00d291612bb0c00"},
        {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
         "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed2"
         "8dc027beceea1ec40a"},
    };
    for (const auto& [seed, publicKey, message, signature] : cases) {
        const auto key = Ed25519::PrivateKey::fromSeed(unhex(seed));
        EXPECT_EQ(hexOf(key.publicKey()), publicKey);
        EXPECT_EQ(hexOf(key.sign(unhex(message))), signature);
        EXPECT_EQ(hexOf(key.seed().view()), seed);
        EXPECT_TRUE(Ed25519::isValidPublicKey(unhex(publicKey)));
        EXPECT_TRUE(Ed25519::verify(unhex(publicKey), unhex(message), unhex(signature)));
        // One byte more in the message must break the signature.
        EXPECT_FALSE(Ed25519::verify(unhex(publicKey), unhex(message) + "!", unhex(signature)));
    }
}

// A key is the point's y in little-endian order, with the sign of x in the top bit of the last
// byte. The field prime p = 2^255 - 19 is therefore written ed ff ... ff 7f, and ec at the front
// means p - 1, that is y = -1. A y of p or more is a second spelling of a smaller one and is
// refused even if the point itself is good.
TEST(Ed25519, RefusesKeysThatAreNoPointOrOfSmallOrder)
{
    // Worked out with a few lines of Python over the curve's own addition law.
    const char* refused[] = {
        "0100000000000000000000000000000000000000000000000000000000000000", // identity
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", // order 2
        "0000000000000000000000000000000000000000000000000000000000000000", // order 4
        "0000000000000000000000000000000000000000000000000000000000000080", // order 4
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05", // order 8
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85", // order 8
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a", // order 8
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa", // order 8
        "0100000000000000000000000000000000000000000000000000000000000080", // identity with x = −0
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", // order 2 with x = −0
        "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", // identity as y = p + 1
        "f0ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", // a point of large order as y = p + 3
        "0200000000000000000000000000000000000000000000000000000000000000", // y = 2 is on no point
        "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f70751",   // 31 bytes
    };
    for (const auto* key : refused)
        EXPECT_FALSE(Ed25519::isValidPublicKey(unhex(key))) << key;
    // Shows that the p + 3 entry above is refused for its spelling: it stands for this same y.
    EXPECT_TRUE(Ed25519::isValidPublicKey(unhex("0300000000000000000000000000000000000000000000000000000000000000")))
        << "y = 3 written canonically is a point of large order";
}

TEST(Ed25519, TheIdentityKeyVerifiesNoTrivialSignature)
{
    // Verification checks S·B = R + k·A, with k hashed from R, A and the message. With A and R the
    // identity and S zero, both sides are the identity whatever k is, so the equation holds for
    // any message. The refusal has to come from a check beyond the equation.
    const auto identity = unhex("0100000000000000000000000000000000000000000000000000000000000000");
    const auto trivial = identity + QByteArray(32, 0); // R = identity, S = 0
    for (const QByteArray& message : {QByteArray{}, QByteArray{"plivok v1 person"}})
        EXPECT_FALSE(Ed25519::verify(identity, message, trivial));
}

TEST(Ed25519, RefusesMalleatedAndMisshapenSignatures)
{
    // Key and signature of the first RFC vector, whose message is empty. The vector test accepts
    // them unchanged, so each refusal below is due to the change made.
    const auto publicKey = unhex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const auto signature =
        unhex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
              "1cf9b46bd25bf5f0595bbe24655141438e7a100b");
    // The same signature with S + L, the group order: valid arithmetic, but not the canonical form.
    const auto malleated =
        unhex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901554c8c7872aa064e049dbb3013"
              "fbf29380d25bf5f0595bbe24655141438e7a101b");
    // Adding L leaves S·B as it was, because L·B is the identity; so S must be required to be
    // below L. R is untouched, and the change starts at byte 32, where 5f + ed = 14c leaves 4c.
    // The others are 63, 65 and 0 bytes long.
    const QByteArray refused[] = {malleated, signature.first(63), signature + '\0', {}};
    for (const auto& bad : refused)
        EXPECT_FALSE(Ed25519::verify(publicKey, {}, bad)) << bad.toHex().data();
}

TEST(Ed25519, KeysComeBackFromTheirSeedAndCopiesSignAlike)
{
    // The key is new on each run, so the checks compare keys with each other and not with fixed
    // values.
    const auto key = Ed25519::PrivateKey::generate();
    const auto again = Ed25519::PrivateKey::fromSeed(key.seed().view());
    EXPECT_EQ(again.publicKey(), key.publicKey());
    // Ed25519 derives its nonce from the key and the message, so equal keys must give equal
    // signatures.
    EXPECT_EQ(key.copy().sign("m"), key.sign("m")) << "signatures are deterministic";
    EXPECT_NE(Ed25519::PrivateKey::generate().publicKey(), key.publicKey());
    EXPECT_THROW((void)Ed25519::PrivateKey::fromSeed(QByteArray(31, 1)), CryptoError);
}
