/*
 * Checks X25519 key agreement against the published vectors of RFC 7748, then its refusals.
 * Private keys come from raw bytes or are generated, and a shared secret is made from one private
 * key and the other side's public bytes. Bad input is refused at two points: a wrong length at
 * once, and a peer of small order once the secret has been computed.
 */
#include "base/X25519.h"
#include "base/CryptoError.h"

#include "tests/base/CryptoHex.h"

#include <gtest/gtest.h>

using namespace plivok;
using plivok::test::hexOf;
using plivok::test::unhex;

TEST(X25519, MatchesRfc7748)
{
    struct Case {
        const char *scalar, *u, *result;
    };
    const Case cases[] = {
        {"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
         "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
         "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
        {"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
         "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
         "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"},
        {"0900000000000000000000000000000000000000000000000000000000000000",
         "0900000000000000000000000000000000000000000000000000000000000000",
         "422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079"},
    };
    // The results are compared as hex so that a failure prints readable bytes.
    for (const auto& [scalar, u, result] : cases)
        EXPECT_EQ(hexOf(X25519::PrivateKey::fromRaw(unhex(scalar)).sharedSecret(unhex(u)).view()), result);
}

TEST(X25519, BothSidesOfRfc7748AgreeOnOneSecret)
{
    const auto alice =
        X25519::PrivateKey::fromRaw(unhex("7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb"));
    const auto bob =
        X25519::PrivateKey::fromRaw(unhex("5dafade0eaed6963904de9d7bc9a6208e7f665b912b9747ce6c2049c571ebee6"));
    EXPECT_EQ(hexOf(alice.publicKey()), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(hexOf(bob.publicKey()), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const char* shared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
    // Each side combines its own private key with the other's public key, and both orders must
    // reach the same bytes.
    EXPECT_EQ(hexOf(alice.sharedSecret(bob.publicKey()).view()), shared);
    EXPECT_EQ(hexOf(bob.sharedSecret(alice.publicKey()).view()), shared);
    // The raw key comes back as it was put in, without the bit clamping that X25519 applies while
    // it multiplies.
    EXPECT_EQ(hexOf(alice.copy().raw().view()), "7707424a079a42c75475c4f8a03391df5bd0a774af47a81c34a6d18b90bf13eb");
}

TEST(X25519, PeersOfSmallOrderGiveNoSecret)
{
    const auto key = X25519::PrivateKey::generate();
    // With such a point the product is all zeros whatever the private key is, so a freshly
    // generated key serves as well as a fixed one.
    const char* smallOrder[] = {
        "0000000000000000000000000000000000000000000000000000000000000000",
        "0100000000000000000000000000000000000000000000000000000000000000",
        "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    };
    for (const auto* peer : smallOrder) {
        // Validity is a matter of length here, so these peers pass it and are refused only in
        // sharedSecret.
        EXPECT_TRUE(X25519::isValidPublicKey(unhex(peer))) << "every 32 bytes are a key";
        // EXPECT_THROW would check the type alone; the catch also checks the kind, which tells
        // this refusal from others.
        try {
            (void)key.sharedSecret(unhex(peer));
            ADD_FAILURE() << peer;
        } catch (const CryptoError& error) {
            EXPECT_EQ(error.kind(), CryptoError::Kind::zeroSecret) << peer;
        }
    }
}

TEST(X25519, RefusesKeysOfAnotherLength)
{
    const auto key = X25519::PrivateKey::generate();
    // Empty, one byte short and one byte long: the bounds around the required 32.
    for (const auto length : {0, 31, 33}) {
        EXPECT_THROW((void)X25519::PrivateKey::fromRaw(QByteArray(length, 9)), CryptoError);
        EXPECT_THROW((void)key.sharedSecret(QByteArray(length, 9)), CryptoError);
        EXPECT_FALSE(X25519::isValidPublicKey(QByteArray(length, 9)));
    }
}
