/*
 * Checks P-256 signing, verification and key agreement against published values and against the
 * code's own output. Points are handled as 65 uncompressed bytes and signatures as 64 raw bytes,
 * the two halves joined without further encoding. Fixed keys pin down the exact results, generated
 * keys show that the two directions agree, and the last test lists the encodings and scalars that
 * must be refused.
 */
#include "base/P256.h"
#include "base/CryptoError.h"

#include "tests/base/CryptoHex.h"

#include <gtest/gtest.h>

using namespace plivok;
using plivok::test::hexOf;
using plivok::test::unhex;

namespace {

// RFC 6979, A.2.5
const char* const scalar = "c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721";
// The byte 04 marks an uncompressed point; the two 32-byte coordinates follow, 130 hex digits in
// all.
const char* const publicOfScalar = "0460fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
                                   "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299";

} // namespace

TEST(P256, VerifiesNistSignaturesInRawForm)
{
    struct Case {
        const char *message, *x, *y, *r, *s;
        bool valid;
    };
    // NIST CAVS SigVer, P-256 with SHA-256
    const Case cases[] = {
        {"e1130af6a38ccb412a9c8d13e15dbfc9e69a16385af3c3f1e5da954fd5e7c45fd75e2b8c36699228e92840c0562fbf3772f07e17f1add5"
         "6588dd45f7450e1217ad239922dd9c32695dc71ff2424ca0dec1321aa47064a044b7fe3c2b97d03ce470a592304c5ef21eed9f93da56bb"
         "232d1eeb0035f9bf0dfafdcc4606272b20a3",
         "e424dc61d4bb3cb7ef4344a7f8957a0c5134e16f7a67c074f82e6e12f49abf3c",
         "970eed7aa2bc48651545949de1dddaf0127e5965ac85d1243d6f60e7dfaee927",
         "bf96b99aa49c705c910be33142017c642ff540c76349b9dab72f981fd9347f4f",
         "17c55095819089c2e03b9cd415abdf12444e323075d98f31920b9e0f57ec871c", true},
        {"73c5f6a67456ae48209b5f85d1e7de7758bf235300c6ae2bdceb1dcb27a7730fb68c950b7fcada0ecc4661d3578230f225a875e69aaa17"
         "f1e71c6be5c831f22663bac63d0c7a9635edb0043ff8c6f26470f02a7bc56556f1437f06dfa27b487a6c4290d8bad38d4879b334e341ba"
         "092dde4e4ae694a9c09302e2dbf443581c08",
         "e0fc6a6f50e1c57475673ee54e3a57f9a49f3328e743bf52f335e3eeaa3d2864",
         "7f59d689c91e463607d9194d99faf316e25432870816dde63f5d4b373f12f22a",
         "1d75830cd36f4c9aa181b2c4221e87f176b7f05b7c87824e82e396c88315c407",
         "cb2acb01dac96efc53a32d4a0d85d0c2e48955214783ecf50a4f0414a319c05a", true},
        {"e4796db5f785f207aa30d311693b3702821dff1168fd2e04c0836825aefd850d9aa60326d88cde1a23c7745351392ca2288d632c264f19"
         "7d05cd424a30336c19fd09bb229654f0222fcb881a4b35c290a093ac159ce13409111ff0358411133c24f5b8e2090d6db6558afc36f06c"
         "a1f6ef779785adba68db27a409859fc4c4a0",
         "87f8f2b218f49845f6f10eec3877136269f5c1a54736dbdf69f89940cad41555",
         "e15f369036f49842fac7a86c8a2b0557609776814448b8f5e84aa9f4395205e9",
         "d19ff48b324915576416097d2544f7cbdf8768b1454ad20e0baac50e211f23b0",
         "a3e81e59311cdfff2d4784949f7a2cb50ba6c3a91fa54710568e61aca3e847c6", false},
        {"069a6e6b93dfee6df6ef6997cd80dd2182c36653cef10c655d524585655462d683877f95ecc6d6c81623d8fac4e900ed0019964094e7de"
         "91f1481989ae1873004565789cbf5dc56c62aedc63f62f3b894c9c6f7788c8ecaadc9bd0e81ad91b2b3569ea12260e93924fdddd3972af"
         "5273198f5efda0746219475017557616170e",
         "5cf02a00d205bdfee2016f7421807fc38ae69e6b7ccd064ee689fc1a94a9f7d2",
         "ec530ce3cc5c9d1af463f264d685afe2b4db4b5828d7e61b748930f3ce622a85",
         "dc23d130c6117fb5751201455e99f36f59aba1a6a21cf2d0e7481a97451d6693",
         "d6ce7708c18dbf35d4f8aa7240922dc6823f2e7058cbc1484fcad1599db5018c", false},
    };
    for (const auto& [message, x, y, r, s, valid] : cases) {
        // Builds the 65-byte point from the prefix and both coordinates.
        const auto key = unhex("04") + unhex(x) + unhex(y);
        // This must hold for the rows marked false as well, so that their refusal comes from the
        // signature and not from an unusable key.
        EXPECT_TRUE(P256::isValidPublicKey(key));
        EXPECT_EQ(P256::verify(key, unhex(message), unhex(r) + unhex(s)), valid) << r;
    }
}

TEST(P256, SignsInRawFormWhatVerifies)
{
    const auto key = P256::PrivateKey::generate();
    // The empty message has to be signable too.
    for (const QByteArray& message : {QByteArray{}, QByteArray{"reruvu v1 zapytanie\nGET"}}) {
        const auto signature = key.sign(message);
        // The view does not own its bytes, so signature must stay alive for as long as raw is
        // used.
        const QByteArrayView raw{signature.data(), qsizetype(signature.size())};
        EXPECT_TRUE(P256::verify(key.publicKey(), message, raw));
        // From here on one thing at a time is wrong: the message, the signature's length (63 bytes
        // instead of 64) and the key. Each must give a plain false and not an exception.
        EXPECT_FALSE(P256::verify(key.publicKey(), message + "!", raw));
        EXPECT_FALSE(P256::verify(key.publicKey(), message, raw.first(63)));
        EXPECT_FALSE(P256::verify(P256::PrivateKey::generate().publicKey(), message, raw));
    }
    EXPECT_FALSE(P256::verify(key.publicKey(), "m", QByteArray(64, 0))) << "r = s = 0";
}

TEST(P256, KeysComeBackFromTheirScalarAndAgree)
{
    const auto key = P256::PrivateKey::fromRaw(unhex(scalar));
    EXPECT_EQ(hexOf(key.publicKey()), publicOfScalar);
    // Both the copy and the raw key are temporaries that live until the end of the full
    // expression, so the view stays valid while hexOf reads it. Storing the view for later would
    // leave it dangling.
    EXPECT_EQ(hexOf(key.copy().raw().view()), scalar);
    // Python's cryptography package
    const auto peer = unhex("04e424dc61d4bb3cb7ef4344a7f8957a0c5134e16f7a67c074f82e6e12f49abf3c"
                            "970eed7aa2bc48651545949de1dddaf0127e5965ac85d1243d6f60e7dfaee927");
    // The peer is the public key of the first signature case above, so the expected secret rests
    // on two fixed inputs.
    EXPECT_EQ(hexOf(key.sharedSecret(peer).view()), "d80bcc00b4cb50a9b52a01588e0c60f93b590303a2e86c52dfdf4c964a25b048");

    const auto other = P256::PrivateKey::generate();
    // Key agreement is symmetric: either private key with the other's public key must give the
    // same secret.
    EXPECT_EQ(hexOf(other.sharedSecret(key.publicKey()).view()), hexOf(key.sharedSecret(other.publicKey()).view()));
}

TEST(P256, RefusesPointsOffTheCurveAndOtherForms)
{
    const auto good = unhex(publicOfScalar);
    auto offCurve = good;
    // Index 64 is the last byte of the second coordinate. Changing its lowest bit keeps the form
    // and the length valid, so only a check of the curve equation can refuse this point.
    offCurve[64] = char(offCurve[64] ^ 1);
    auto compressedPrefix = good;
    // Prefix 02 belongs to the 33-byte compressed form, but the length here is still 65, so the
    // two contradict each other.
    compressedPrefix[0] = 0x02;
    // The remaining entries are a point without its prefix (64 bytes), one with a byte too many
    // (66), 65 zero bytes, and the single byte 00 that standard encodings use for the point at
    // infinity.
    const QByteArray refused[] = {offCurve,    compressedPrefix,  good.sliced(1),
                                  good + '\0', QByteArray(65, 0), unhex("00")};
    const auto key = P256::PrivateKey::generate();
    for (const auto& bad : refused) {
        EXPECT_FALSE(P256::isValidPublicKey(bad)) << bad.toHex().data();
        // sharedSecret has to refuse by itself, whether or not the caller asked isValidPublicKey
        // first.
        EXPECT_THROW((void)key.sharedSecret(bad), CryptoError);
    }
    // A private scalar must lie from 1 to order - 1, so zero and the order itself are the nearest
    // values outside. The third entry has an acceptable value but only 31 bytes.
    const auto order = unhex("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551");
    for (const auto& scalarBytes : {QByteArray(32, 0), order, QByteArray(31, 1)})
        EXPECT_THROW((void)P256::PrivateKey::fromRaw(scalarBytes), CryptoError) << scalarBytes.toHex().data();
}
