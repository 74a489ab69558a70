/*
 * Checks the keyed proofs a phone sends a computer, from both ends: the phone's private key with
 * the computer's public key makes the text, and the computer's private key with the phone's public
 * key checks it. Fixed vectors pin the exact output first, then round trips change one input at a
 * time to show that it is bound into the proof. The later tests cover absent against empty fields,
 * the accepted text form, an empty pairing key and the errors raised while making a proof. The
 * tests share only constants, so their order does not matter.
 */
#include "Vectors.h"

#include "kit/identity/AccountProof.h"
#include "kit/identity/SessionProof.h"
#include "kit/identity/SyncProof.h"
#include "kit/identity/SyncProofError.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;

using namespace vectors;

const QString id = QString::fromLatin1(phoneID);
const QString folder = QStringLiteral("/home/o/proj");
const QString prompt = QStringLiteral("napraw błąd");

TEST(PhoneProofs, MatchAnOutsideImplementation)
{
    const QByteArray mac = b64(computerKey);
    EXPECT_EQ(SyncProof::mac(phone(), mac, pairingKey, u"p-7", id, false),
              u"6Li822wXm2iTF-uGrOpeFVtb5zJpoLr7lZlU7268RD8");
    EXPECT_EQ(SyncProof::mac(phone(), mac, pairingKey, std::nullopt, id, true),
              u"Yz0FLWG1bLQLnwF5slKjdWXQwUUr3IZZDG82vMuoD7Y");
    EXPECT_EQ(AccountProof::mac(phone(), mac, pairingKey, u"p-7", id, u"https://relay.example/", u"tok/en+1"),
              u"SF5l35PRhyl-XGVxO4mghb8WD4DVCRJnbRhee2MfcOo");
    EXPECT_EQ(SessionProof::mac(phone(), mac, pairingKey, u"p-7", u"startSession", folder, prompt, u"codex"),
              u"3GlKSiHJQcjTz0hGeYf2OTa6fN6Xm6uSo5gvAw05cx4");
    // Covers the shape with no folder and no agent but a present, empty prompt, which the vector
    // above leaves untested.
    EXPECT_EQ(SessionProof::mac(phone(), mac, pairingKey, u"p-7", u"folders", std::nullopt, u"", std::nullopt),
              u"mb_IzTOwJKEbqNRLLn6AD66HSZai0YI6wpMJxvLCE-E");
}

TEST(PhoneProofs, TheOtherSideAcceptsThem)
{
    const QByteArray phonePub = b64(phoneKey);
    const QByteArray mac = b64(computerKey);
    const QString sync = SyncProof::mac(phone(), mac, pairingKey, u"p-7", id, false);
    // The accepted call comes first as the baseline. Each refusal after it changes one argument,
    // so a failure here points at the input that is no longer covered by the proof.
    EXPECT_TRUE(SyncProof::isValid(sync, computer(), phonePub, pairingKey, u"p-7", id, false));
    EXPECT_FALSE(SyncProof::isValid(sync, computer(), phonePub, pairingKey, u"p-7", id, true));
    EXPECT_FALSE(SyncProof::isValid(sync, computer(), phonePub, pairingKey, u"p-8", id, false));
    EXPECT_FALSE(SyncProof::isValid(sync, computer(), phonePub, "other", u"p-7", id, false));
    // This id differs from the phone's own only in its last character.
    EXPECT_FALSE(SyncProof::isValid(sync, computer(), phonePub, pairingKey, u"p-7", u"gLRrqhF_0c1", false));
    // A missing proof is an ordinary refusal, not an error.
    EXPECT_FALSE(SyncProof::isValid(std::nullopt, computer(), phonePub, pairingKey, u"p-7", id, false));

    const QString account = AccountProof::mac(phone(), mac, pairingKey, std::nullopt, id, u"https://r.example", u"t");
    EXPECT_TRUE(
        AccountProof::isValid(account, computer(), phonePub, pairingKey, std::nullopt, id, u"https://r.example", u"t"));
    // The trailing slash is the only difference, so the server text must enter the proof exactly
    // as given; normalising it on one side would break this.
    EXPECT_FALSE(AccountProof::isValid(account, computer(), phonePub, pairingKey, std::nullopt, id,
                                       u"https://r.example/", u"t"));

    const QString session =
        SessionProof::mac(phone(), mac, pairingKey, u"p", u"handOver", folder, prompt, std::nullopt);
    EXPECT_TRUE(SessionProof::isValid(session, computer(), phonePub, pairingKey, u"p", u"handOver", folder, prompt,
                                      std::nullopt));
    // An absent agent and an empty one are different messages, so a proof made without an agent
    // must not pass for one that names an empty agent.
    EXPECT_FALSE(
        SessionProof::isValid(session, computer(), phonePub, pairingKey, u"p", u"handOver", folder, prompt, u""));
    EXPECT_FALSE(SessionProof::isValid(session, computer(), phonePub, pairingKey, u"p", u"startSession", folder, prompt,
                                       std::nullopt));
    // Passing the computer's own public key as the sender's leads to another shared secret, so the
    // proof fails although the message is the same.
    EXPECT_FALSE(SessionProof::isValid(session, computer(), b64(computerKey), pairingKey, u"p", u"handOver", folder,
                                       prompt, std::nullopt));
}

TEST(PhoneProofs, AbsentAndEmptyFields)
{
    // A missing pairing id is written as the word "legacy", so the two spellings are
    // interchangeable in a proof.
    EXPECT_EQ(SyncProof::message(std::nullopt, id, true), SyncProof::message(u"legacy", id, true));
    // Folder and prompt make no difference between absent and empty; only the agent does, as the
    // next check shows.
    EXPECT_EQ(SessionProof::message(u"p", id, u"folders", std::nullopt, std::nullopt, std::nullopt),
              SessionProof::message(u"p", id, u"folders", u"", u"", std::nullopt));
    const QByteArray noAgent = SessionProof::message(u"p", id, u"folders", std::nullopt, std::nullopt, std::nullopt);
    const QByteArray emptyAgent = SessionProof::message(u"p", id, u"folders", std::nullopt, std::nullopt, u"");
    // A present agent adds a NUL and then its text, so an empty one makes the message exactly one
    // byte longer.
    EXPECT_EQ(emptyAgent, noAgent + '\0');
    // Absent text is digested as zero bytes, which gives the SHA-256 of empty input.
    EXPECT_EQ(SessionProof::hexDigest(std::nullopt),
              u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(PhoneProofs, ProofTextMustBeStrict)
{
    const QString good = SyncProof::mac(phone(), b64(computerKey), pairingKey, u"p", id, false);
    // In order: padding, the standard alphabet, 42 characters, 44 characters, and a last character
    // with stray bits. 43 characters carry 258 bits for 256 bits of proof, so the last one must
    // end in two zero bits; '9' is 61, binary 111101, and does not. The second entry differs from
    // the good text only while that contains '-' or '_', so check this when changing the inputs.
    const QString bad[] = {good + u"="_s, QString(good).replace(u'-', u'+').replace(u'_', u'/'), good.chopped(1),
                           good + u"A"_s, QString(good).replace(42, 1, u'9')};
    for (const QString& text : bad)
        EXPECT_FALSE(SyncProof::isValid(text, computer(), b64(phoneKey), pairingKey, u"p", id, false))
            << text.toStdString();
}

TEST(PhoneProofs, EmptyPairingKeyMakesButNeverChecks)
{
    const QString proof = SyncProof::mac(phone(), b64(computerKey), {}, u"p", id, false);
    // 32 bytes in unpadded Base64 take 43 characters, so a full proof is made even without a
    // pairing key.
    EXPECT_EQ(proof.size(), 43);
    // The checking side is given matching inputs and still refuses, because an empty pairing key
    // never counts as agreement there.
    EXPECT_FALSE(SyncProof::isValid(proof, computer(), b64(phoneKey), {}, u"p", id, false));
}

TEST(PhoneProofs, MakingRefusesAForeignCardAndAnUnusablePeerKey)
{
    // Runs the maker and returns the case of the SyncProofError it throws, or nothing when it
    // succeeds. Another exception type passes through and fails the test.
    const auto failure = [](auto make) {
        try {
            (void)make();
        } catch (const SyncProofError& error) {
            return std::optional{error.which()};
        }
        return std::optional<SyncProofError::Case>{};
    };
    using Case = SyncProofError::Case;
    const QByteArray mac = b64(computerKey);
    // The id must belong to the private key that makes the proof; this one is off by a character.
    EXPECT_EQ(failure([&] { return SyncProof::mac(phone(), mac, pairingKey, u"p", u"gLRrqhF_0c1", false); }),
              Case::cardMismatch);
    EXPECT_EQ(failure([&] { return AccountProof::mac(phone(), mac, pairingKey, u"p", u"x", u"s", u"t"); }),
              Case::cardMismatch);
    // One byte short, one byte long, and one of the right length that is still unusable, so a
    // length check alone would not satisfy the loop.
    for (const QByteArray& peer : {mac.left(31), mac + 'x', QByteArray(32, 0)}) {
        EXPECT_EQ(failure([&] { return SyncProof::mac(phone(), peer, pairingKey, u"p", id, false); }), Case::badMacKey);
        EXPECT_EQ(failure([&] { return SessionProof::mac(phone(), peer, pairingKey, u"p", u"folders", {}, {}, {}); }),
                  Case::badMacKey);
        // Checking answers false for a peer key that makes the mac calls throw, so a receiver
        // needs no exception handling for it.
        EXPECT_FALSE(SessionProof::isValid(u"6Li822wXm2iTF-uGrOpeFVtb5zJpoLr7lZlU7268RD8", computer(), peer, pairingKey,
                                           u"p", u"folders", {}, {}, {}));
    }
}

} // namespace
} // namespace plivok
