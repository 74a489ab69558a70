/*
 * Checks authenticated HPKE against published vectors with fixed keys, then by round trips with
 * freshly generated ones. The two vector tests share the hex constants below and take the two ends
 * in turn: the sender must reproduce the expected bytes, and the recipient must open them. A
 * context counts its messages, so the order of the seal and open calls is part of what is tested.
 * The later tests use the one-shot calls and compare refusals by the kind of CryptoError, which a
 * small helper extracts.
 */
#include "base/Hpke.h"
#include "base/CryptoError.h"

#include "tests/base/CryptoHex.h"

#include <gtest/gtest.h>

using namespace plivok;
using plivok::test::hexOf;
using plivok::test::unhex;

namespace {

// From the test vectors published alongside RFC 9180 (its appendix prints none for this suite): mode_auth
// with DHKEM(X25519, HKDF-SHA256), HKDF-SHA256 and AES-256-GCM.
const auto info = unhex("4f6465206f6e2061204772656369616e2055726e");
// Keys are 32 bytes, written as 64 hex digits. The pk strings are the public halves of the
// matching sk strings, which the sender test confirms; enc is what setup must return when skE is
// supplied as the ephemeral key.
const char* const skR = "de1b7aec456fc43d6f5c5a83cca23fe1cf6037ca7dcb8f331016272cf752ba75";
const char* const skS = "fe3184b8589464f694322961a6660307dca66485c53d1b9f3f71362b16e85eb2";
const char* const skE = "a8c0423973fca3ed136c2b8f8ef9368c3703c431474f098b56a48438a86a7843";
const char* const pkR = "915cf185d937cf5fe261ddb6237682bddaf41423ddbbf9709de7c994b1a62e71";
const char* const pkS = "8420f244a6d9f2ed5951912f66310d8b078932b511953272a6986904a08ea51c";
const char* const enc = "b2522dca3e0f209dd6c28d654605c308a79829effa5fe608e5820d149a85eb1c";
const auto plaintext = unhex("4265617574792069732074727574682c20747275746820626561757479");

// One expected seal. Its sequence is the number of messages the context must have sealed before
// it, so rows have to stay in ascending order: the sender test can only move forward.
struct Message {
    int sequence;
    const char *aad, *ciphertext;
};
// The jump from 255 to 256 matters because the counter mixed into the nonce then carries into its
// second byte. Each ciphertext is 45 bytes: 29 of plaintext and a 16-byte tag.
const Message messages[] = {
    {0, "436f756e742d30", "3d83a89c1ddc05f73d4762be65e38ade112af135e3a01d30e52674be7361e95f5ff679af7095a799a0d5582912"},
    {1, "436f756e742d31", "759cf0e977241745d8e4d965e27105ad4b084a5d24af1b212ef56df1e6d4629897fddedb6fd6f19a500037f65a"},
    {255, "436f756e742d323535",
     "aac54aebf6fee67b3097aadfa56cf6c6da2ba992aa18ca92a059f9b0f8e04ad056b5a559a1d8590ac25f76d6c9"},
    {256, "436f756e742d323536",
     "66f2b806a935de0dfb2bb27bd674c08a34a0900d809312075ac7710007743788ae45015ad119ea1db1dcb6dc5e"},
};

// Runs an operation that should throw and returns the kind, so that a test can compare it in one
// expression. An exception of another type is not caught here and fails the test through the
// framework.
CryptoError::Kind refusal(auto&& operation)
{
    try {
        operation();
    } catch (const CryptoError& error) {
        return error.kind();
    }
    // Reached only if nothing was thrown. The failure is recorded here, since the value returned
    // next merely satisfies the signature and could otherwise pass for a real refusal.
    ADD_FAILURE() << "no refusal";
    return CryptoError::Kind::library;
}

} // namespace

TEST(Hpke, SenderMatchesTheRfc9180Vector)
{
    const auto recipient = X25519::PrivateKey::fromRaw(unhex(skR));
    const auto sender = X25519::PrivateKey::fromRaw(unhex(skS));
    EXPECT_EQ(hexOf(recipient.publicKey()), pkR);
    EXPECT_EQ(hexOf(sender.publicKey()), pkS);
    // Supplying the ephemeral key makes the setup repeatable; with a random one neither the
    // encapsulated key nor the ciphertexts could be compared with constants.
    auto [encapsulated, context] =
        Hpke::setupAuthSender(unhex(pkR), sender, info, X25519::PrivateKey::fromRaw(unhex(skE)));
    EXPECT_EQ(hexOf(encapsulated), enc);
    int sequence = 0;
    for (const auto& message : messages) {
        // Empty messages are sealed only to advance the context's count. After the row for 1 the
        // count is 2, so 253 of them lead to 255; the row for 256 then follows at once and needs
        // none.
        for (; sequence < message.sequence; ++sequence)
            (void)context.seal({}, {});
        EXPECT_EQ(hexOf(context.seal(unhex(message.aad), plaintext)), message.ciphertext) << message.sequence;
        // Counts the seal just checked, keeping this number level with the context's own.
        ++sequence;
    }
}

TEST(Hpke, RecipientOpensTheRfc9180Vector)
{
    auto context = Hpke::setupAuthRecipient(unhex(enc), X25519::PrivateKey::fromRaw(unhex(skR)), unhex(pkS), info);
    EXPECT_EQ(hexOf(context.open(unhex(messages[0].aad), unhex(messages[0].ciphertext)).view()), hexOf(plaintext));
    EXPECT_EQ(refusal([&] { (void)context.open(unhex(messages[0].aad), unhex(messages[0].ciphertext)); }),
              CryptoError::Kind::rejected)
        << "the second message takes the second nonce";
    // Had the refusal above used up a nonce, the context would now stand at 2 and could not open a
    // message sealed at 1.
    EXPECT_EQ(hexOf(context.open(unhex(messages[1].aad), unhex(messages[1].ciphertext)).view()), hexOf(plaintext))
        << "a refused message does not move the count";
}

TEST(Hpke, OpensOnlyWithTheSameKeysInfoAndData)
{
    const auto recipient = X25519::PrivateKey::generate();
    const auto sender = X25519::PrivateKey::generate();
    const auto stranger = X25519::PrivateKey::generate();
    const QByteArray secret(32, 's');
    const auto sealed = Hpke::sealAuth(recipient.publicKey(), sender, "plivok v1 parcel", "aad", secret);
    // 32 bytes of secret and a 16-byte tag; the encapsulated key travels in its own member.
    EXPECT_EQ(sealed.ciphertext.size(), 48);
    EXPECT_EQ(
        Hpke::openAuth(sealed.encapsulated, recipient, sender.publicKey(), "plivok v1 parcel", "aad", sealed.ciphertext)
            .view(),
        secret);

    const auto again = Hpke::sealAuth(recipient.publicKey(), sender, "plivok v1 parcel", "aad", secret);
    EXPECT_NE(again.encapsulated, sealed.encapsulated) << "every seal draws a fresh ephemeral key";

    auto changedEnc = sealed.encapsulated;
    // Flipping one bit keeps the length at 32 bytes, so this is expected to end as rejected and
    // not as badKey.
    changedEnc[5] ^= 1;
    struct Attempt {
        const char* what;
        std::function<void()> open;
    };
    // Each row changes one input of the call that succeeded above, so a refusal can be put down to
    // that input. The lambdas capture by reference, which holds because they run before the locals
    // go out of scope.
    const Attempt attempts[] = {
        {"another sender",
         [&] {
             (void)Hpke::openAuth(sealed.encapsulated, recipient, stranger.publicKey(), "plivok v1 parcel", "aad",
                                  sealed.ciphertext);
         }},
        {"another recipient",
         [&] {
             (void)Hpke::openAuth(sealed.encapsulated, stranger, sender.publicKey(), "plivok v1 parcel", "aad",
                                  sealed.ciphertext);
         }},
        {"another info",
         [&] {
             (void)Hpke::openAuth(sealed.encapsulated, recipient, sender.publicKey(), "plivok v1 parcem", "aad",
                                  sealed.ciphertext);
         }},
        {"other data",
         [&] {
             (void)Hpke::openAuth(sealed.encapsulated, recipient, sender.publicKey(), "plivok v1 parcel", "aae",
                                  sealed.ciphertext);
         }},
        {"a changed encapsulated key",
         [&] {
             (void)Hpke::openAuth(changedEnc, recipient, sender.publicKey(), "plivok v1 parcel", "aad",
                                  sealed.ciphertext);
         }},
        {"a cut ciphertext",
         [&] {
             (void)Hpke::openAuth(sealed.encapsulated, recipient, sender.publicKey(), "plivok v1 parcel", "aad",
                                  sealed.ciphertext.first(47));
         }},
    };
    // The kind is the same whichever input was wrong, so it does not tell the caller which one to
    // suspect.
    for (const auto& attempt : attempts)
        EXPECT_EQ(refusal(attempt.open), CryptoError::Kind::rejected) << attempt.what;
}

TEST(Hpke, RefusesKeysOfSmallOrderOrAnotherLength)
{
    const auto key = X25519::PrivateKey::generate();
    const QByteArray zero(32, 0);
    // Authenticated mode combines two key agreements, one with the ephemeral key and one with the
    // sender's static key. The next three checks therefore put the bad point in the place of the
    // recipient, the encapsulated key and the sender.
    EXPECT_EQ(refusal([&] { (void)Hpke::sealAuth(zero, key, {}, {}, "x"); }), CryptoError::Kind::zeroSecret);
    EXPECT_EQ(refusal([&] { (void)Hpke::openAuth(zero, key, key.publicKey(), {}, {}, QByteArray(17, 0)); }),
              CryptoError::Kind::zeroSecret);
    EXPECT_EQ(refusal([&] { (void)Hpke::openAuth(key.publicKey(), key, zero, {}, {}, QByteArray(17, 0)); }),
              CryptoError::Kind::zeroSecret);
    // 31 and 33 bytes lie on either side of the required 32. The second call also passes an empty
    // ciphertext, yet badKey is expected, so the key's length has to be judged first.
    EXPECT_EQ(refusal([&] { (void)Hpke::sealAuth(QByteArray(31, 9), key, {}, {}, "x"); }), CryptoError::Kind::badKey);
    EXPECT_EQ(refusal([&] { (void)Hpke::openAuth(QByteArray(33, 9), key, key.publicKey(), {}, {}, {}); }),
              CryptoError::Kind::badKey);
}
