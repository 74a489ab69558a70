/*
 * Checks the exact text that pairing exchanges: ids, key identities, proofs and links. The fixed
 * key below feeds both the proof tests and the link tests, so changing it invalidates the expected
 * tags, key id and URLs. Proofs are compared with literals first and then passed back through the
 * checking functions, while links are written, read back and refused case by case.
 */
#include "kit/link/Pairing.h"
#include "kit/link/PairingLink.h"
#include "kit/link/PlivService.h"

#include <gtest/gtest.h>

#include <set>

using namespace plivok;

namespace {

// Expected tags from Python's hmac module over the same label, identity and key.
const QByteArray testKey = [] {
    QByteArray key(32, '\0');
    for (int i = 0; i < 32; ++i)
        key[i] = char(i);
    return key;
}();
// The bytes of testKey in base64url without padding: 32 bytes take 43 characters. It must change
// together with testKey.
const QString testKeyText = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8";

} // namespace

TEST(Pairing, IdsAndKeys)
{
    std::set<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const auto id = Pairing::newID();
        EXPECT_TRUE(Pairing::isValidID(id)) << id.toStdString();
        seen.insert(id);
        EXPECT_EQ(Pairing::newKey().size(), 32);
    }
    EXPECT_EQ(seen.size(), 200u);

    // A valid id has exactly 11 characters from the base64url alphabet. The entries ending in a
    // symbol, a space or ż have the right length and fail on that last character alone.
    const std::pair<QString, bool> ids[] = {
        {"AbCdEfGhIj_", true},
        {"0123456789-", true},
        {"AbCdEfGhIj", false},
        {"AbCdEfGhIj_k", false},
        {"", false},
        {"AbCdEfGhIj.", false},
        {"AbCdEfGhIj=", false},
        {"AbCdEfGhIj+", false},
        {"AbCdEfGhIj ", false},
        {"AbCdEfGhIjż", false},
    };
    for (const auto& [id, valid] : ids)
        EXPECT_EQ(Pairing::isValidID(id), valid) << id.toStdString();
}

TEST(Pairing, IdentitiesAndKeyIds)
{
    EXPECT_EQ(DeviceKey::legacy(testKey).identity, QByteArray("pl.vesmarick.v1"));
    EXPECT_EQ(PlivService::legacyIdentity.size(), 15u);
    const auto device = DeviceKey::device("AbCdEfGhIj_", testKey);
    EXPECT_EQ(device.identity, QByteArray("pl.vesmarick.v2/AbCdEfGhIj_"));
    // The prefix with its slash takes 16 bytes and the id 11, which makes 27.
    EXPECT_EQ(device.identity.size(), 27);
    // sha256sum of no input, and of the bytes 00..1f.
    EXPECT_EQ(Pairing::keyID({}), "e3b0c44298fc1c14");
    // A key id is the first 8 bytes of the SHA-256 digest, written as 16 hex digits.
    EXPECT_EQ(Pairing::keyID(testKey), "630dcd2966c43366");
}

TEST(Pairing, TagsProveTheKeyAndThePurpose)
{
    const auto legacy = DeviceKey::legacy(testKey);
    const auto invite = DeviceKey::device("AbCdEfGhIj_", testKey);
    EXPECT_EQ(Pairing::helloProof(legacy), "ptIfu_UqRs8NsPvwp1zJAyqt1lm0p57Ua9rt1MDhbic");
    EXPECT_EQ(Pairing::enrollProof(invite), "kloNoMWAjYcY6Pqrv21DwEfBtvSdZV5HFnBJ6PUcWOk");

    const auto hello = Pairing::helloProof(legacy);
    EXPECT_TRUE(Pairing::checkHello(hello, legacy));
    EXPECT_FALSE(Pairing::checkEnroll(hello, legacy));
    // The key bytes are the same here; only the identity differs, so the proof has to cover the
    // identity too.
    EXPECT_FALSE(Pairing::checkHello(hello, DeviceKey::device("AbCdEfGhIj_", testKey)));
    // The checker also accepts the standard base64 alphabet with padding. This tag contains an
    // underscore, so the replacement really changes it.
    QString standard = hello;
    standard.replace('-', '+').replace('_', '/');
    EXPECT_TRUE(Pairing::checkHello(standard + "=", legacy));

    // 42 characters decode to only 31 bytes; the last case restores the length with a character
    // outside the alphabet.
    for (const QString& bad : {QString(), hello.left(42), hello.left(42) + "."})
        EXPECT_FALSE(Pairing::checkHello(bad, legacy)) << bad.toStdString();
    // The last character is left out: 42 characters carry 252 of the 256 bits, so the 43rd holds 4
    // bits of the tag and 2 spare ones, and changing it might not change the decoded bytes.
    for (int i = 0; i < 42; ++i) {
        QString changed = hello;
        changed[i] = changed[i] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(Pairing::checkHello(changed, legacy)) << i;
    }
}

TEST(PairingLink, WritesAndReadsBack)
{
    // The name holds a space, an ampersand and a question mark; an unescaped ampersand would end
    // the n value early.
    const PairingLink link{testKey, "Biurko Ani & co?", QString("AbCdEfGhIj_"), QString("0123456789-")};
    EXPECT_EQ(link.url().text(),
              "vesmarick://pair?k=" + testKeyText + "&n=Biurko%20Ani%20%26%20co%3F&i=AbCdEfGhIj_&m=0123456789-");
    EXPECT_EQ(PairingLink::read(link.url()), link);
    EXPECT_EQ(PairingLink::read(link.url()).value().deviceKey().identity.size(), 27);

    // Surrounding white space and upper case in the scheme and host are tolerated. Without an i
    // value the link yields the 15-byte legacy identity.
    const auto legacy = PairingLink::read(QString("  VESMARICK://PAIR?k=" + testKeyText + "&n=Mac\n"));
    ASSERT_TRUE(legacy);
    EXPECT_FALSE(legacy->deviceID);
    EXPECT_EQ(legacy->deviceKey().identity.size(), 15);
}

TEST(PairingLink, RefusesBrokenLinks)
{
    QString standardKey = testKeyText;
    standardKey.replace('-', '+').replace('_', '/');
    // Only k is required. An id that is given must be valid, whether in i or m; it is not dropped
    // to let the rest of the link through.
    const std::pair<QString, bool> cases[] = {
        {"vesmarick://pair?k=" + testKeyText, true},
        {"vesmarick://pair?k=" + standardKey + "=", true},
        {"vesmarick://pair?k=" + testKeyText.left(42), false},           // 31 bytes
        {"vesmarick://pair?k=" + testKeyText + "AAA", false},            // 34 bytes
        {"vesmarick://pair?k=" + testKeyText + "&i=", false},            // empty id
        {"vesmarick://pair?k=" + testKeyText + "&i=AbCdEfGhIj", false},  // 10 characters
        {"vesmarick://pair?k=" + testKeyText + "&i=AbCdEfGhIj.", false}, // a full stop
        {"vesmarick://pair?k=" + testKeyText + "&i", true},              // no value: a legacy link
        {"vesmarick://pair?k=" + testKeyText + "&m=short", false},
        {"vesmarick://card?k=" + testKeyText, false},
        {"other://pair?k=" + testKeyText, false},
        {"vesmarick://pair", false},
        {"vesmarick://pair?n=Mac", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(PairingLink::read(text).has_value(), valid) << text.toStdString();
}

TEST(PairingLink, CleansTheName)
{
    // Control characters are removed, a name left blank becomes "Mac", and 100 characters are cut
    // to 64. A bad name never makes the link itself invalid.
    const std::pair<QString, QString> names[] = {
        {"", "Mac"},
        {"%20%20%20", "Mac"},
        {"%01%02", "Mac"},
        {"Mac%0Amini", "Macmini"},
        {QString(100, 'x'), QString(64, 'x')},
    };
    for (const auto& [sent, kept] : names) {
        // The name goes in unescaped, so the percent sequences in the table reach the reader as
        // written.
        const auto link = PairingLink::read(QString("vesmarick://pair?k=" + testKeyText + "&n=" + sent));
        ASSERT_TRUE(link) << sent.toStdString();
        EXPECT_EQ(link->macName, kept) << sent.toStdString();
    }
    EXPECT_EQ(PairingLink::read(QString("vesmarick://pair?k=" + testKeyText))->macName, "Mac");
}
