/*
 * Checks the signing keys of a person and of a device. A signature covers a label, a zero byte and
 * the payload, so the tests pin that layout first and then show that a signature made under one
 * label fails under another. The device tests run key creation and lookup against an in-memory
 * store, including one that refuses to answer.
 */
#include "FakeSecretStore.h"
#include "Vectors.h"

#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/SigningLabel.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::Literals::StringLiterals;

using namespace vectors;

TEST(SigningLabel, LabelZeroByteThenPayload)
{
    // The length is given because the zero byte would otherwise end the literal: 14 characters of
    // label and the separator make 15, even with an empty payload.
    EXPECT_EQ(labelledMessage(SigningLabel::keyMark, {}), QByteArray("plivok v1 znak\0", 15));
    EXPECT_EQ(labelledMessage("x", QByteArray("\0y", 2)), QByteArray("x\0\0y", 4));
}

TEST(PersonIdentity, SignsAndVerifiesOnlyWellFormedInput)
{
    const PersonIdentity me = person();
    EXPECT_EQ(me.publicKey(), key(personKey));
    const QByteArray sig = me.signature(SigningLabel::person, "payload");
    const QByteArray pub = b64(personKey);
    EXPECT_TRUE(PersonIdentity::verify(sig, SigningLabel::person, "payload", pub));
    EXPECT_FALSE(PersonIdentity::verify(sig, SigningLabel::device, "payload", pub));
    // A signature is exactly 64 bytes and a public key exactly 32. One byte too few or too many
    // must give false, not an exception or a silent cut.
    EXPECT_FALSE(PersonIdentity::verify(sig.left(63), SigningLabel::person, "payload", pub));
    EXPECT_FALSE(PersonIdentity::verify(sig + 'x', SigningLabel::person, "payload", pub));
    EXPECT_FALSE(PersonIdentity::verify(sig, SigningLabel::person, "payload", pub.left(31)));
    EXPECT_FALSE(PersonIdentity::verify(sig, SigningLabel::person, "payload", pub + 'x'));
    EXPECT_FALSE(PersonIdentity::verify(sig, SigningLabel::person, "payload", QByteArray(32, 0)));
}

TEST(DeviceIdentity, ShortIdIsElevenUrlSafeCharacters)
{
    EXPECT_EQ(DeviceIdentity::shortID(b64(phoneKey)), QString::fromLatin1(phoneID));
    // SHA-256 of nothing starts e3 b0 c4 42 98 fc 1c 14.
    EXPECT_EQ(DeviceIdentity::shortID({}), u"47DEQpj8HBQ");
    // The id carries the first 8 bytes of the hash. 64 bits at 6 bits a character need 11
    // characters, whatever the length of the input.
    for (const QByteArray& bytes : {QByteArray(1, 0), QByteArray(33, char(0xfb)), QByteArray(100, char(0xff))}) {
        const QString id = DeviceIdentity::shortID(bytes);
        EXPECT_EQ(id.size(), 11);
        EXPECT_FALSE(id.contains(u'+') || id.contains(u'/') || id.contains(u'='));
    }
}

TEST(DeviceIdentity, LoadOrCreateKeepsAGoodKeyAndReplacesABadOne)
{
    test::FakeSecretStore store;
    const DeviceIdentity made = DeviceIdentity::loadOrCreate(store, u"identity"_s);
    EXPECT_EQ(store.items.at(u"identity"_s).size(), 32);
    EXPECT_EQ(DeviceIdentity::loadOrCreate(store, u"identity"_s).publicKey(), made.publicKey());
    EXPECT_EQ(DeviceIdentity::stored(store, u"identity"_s)->publicKey(), made.publicKey());

    // A stored key of 31 bytes cannot be a seed, so it counts as absent: the lookup returns
    // nothing, and loadOrCreate overwrites it with a fresh 32-byte key.
    store.items[u"identity"_s] = QByteArray(31, 1);
    EXPECT_FALSE(DeviceIdentity::stored(store, u"identity"_s));
    const DeviceIdentity replaced = DeviceIdentity::loadOrCreate(store, u"identity"_s);
    EXPECT_EQ(store.items.at(u"identity"_s).size(), 32);
    EXPECT_NE(replaced.publicKey(), made.publicKey());
}

TEST(DeviceIdentity, AStoreThatCannotAnswerIsNeverTakenForEmpty)
{
    test::FakeSecretStore store;
    store.items[u"identity"_s] = filled(0x40);
    store.failLoads = true;
    // A failed load must surface. Taking it for "no key yet" would write a new key over the
    // device's existing identity, which is why the write log has to stay empty. The plain lookup
    // reports the same failure as no identity.
    EXPECT_THROW((void)DeviceIdentity::loadOrCreate(store, u"identity"_s), test::FakeSecretStore::Failure);
    EXPECT_TRUE(store.written.empty());
    EXPECT_FALSE(DeviceIdentity::stored(store, u"identity"_s));

    test::FakeSecretStore readOnly;
    readOnly.failWrites = true;
    // A new key that could not be saved is not handed out, since it would be gone at the next
    // start.
    EXPECT_THROW((void)DeviceIdentity::loadOrCreate(readOnly, u"identity"_s), test::FakeSecretStore::Failure);
}

} // namespace
} // namespace plivok
