/*
 * Checks that ParcelSeal puts a share key into a ticket that opens again for the same sender,
 * recipient, share and box, and not when one of them differs. Keys supplies fixed key pairs and a
 * share key, and openFailure turns the expected exception into a value to compare. Two outcomes
 * are kept apart: malformed for input of the wrong shape, failed for well-shaped input that does
 * not open. One ticket comes ready-made, so a mistake made alike in seal and open would still
 * show.
 */
#include "kit/parcels/ParcelSeal.h"

#include "base/Base64Url.h"
#include "tests/fuzz/parcels/ParcelFuzzing.h"

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

namespace plivok {
namespace {

// Copies the bytes, so the result does not depend on how long the key lives.
QByteArray raw(const X25519::PublicKey& key)
{
    return QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
}

// The two private keys have to stay those that the ready-made ticket below was sealed for. The
// dereference of ShareKey::from counts on 32 bytes being a valid length.
struct Keys {
    X25519::PrivateKey recipient = X25519::PrivateKey::fromRaw(fuzz::ticketRecipientKey());
    X25519::PrivateKey sender = X25519::PrivateKey::fromRaw(fuzz::ticketSenderKey());
    ShareKey key = *ShareKey::from(QByteArray(32, 'k'));
};

ParcelSealError::Case openFailure(QByteArrayView sealed, QByteArrayView sender, const X25519::PrivateKey& recipient,
                                  QStringView share, QStringView box)
{
    try {
        (void)ParcelSeal::open(sealed, sender, recipient, share, box);
    } catch (const ParcelSealError& error) {
        return error.which();
    }
    // Reached when open did not throw. The value returned next may equal what the caller expects,
    // so it is ADD_FAILURE that makes the test fail.
    ADD_FAILURE() << "the ticket opened";
    return ParcelSealError::Case::malformed;
}

// Sealed by a few lines of Python that follow RFC 9180's authenticated mode by hand: fixed keys 01..20
// (recipient), 21..40 (sender) and 41..60 (ephemeral), share key 64..83.
TEST(ParcelSeal, OpensATicketMadeElsewhere)
{
    const Keys keys;
    const QByteArray ticket = QByteArray::fromHex(
        "64b101b1d0be5a8704bd078f9895001fc03e8e9f9522f188dd128d9846d48466f588ceecdb615bdc5df2b33d70144df3"
        "3e37a9098ad016cd8d0b67ba1f0996c8bfa0fd3c667968ccbffcde11b5f013e9");
    // 100 to 131 in decimal is 64 to 83 in hexadecimal, the share key named above.
    QByteArray expected(32, 0);
    for (int i = 0; i < 32; ++i)
        expected[i] = char(100 + i);
    const ShareKey opened = ParcelSeal::open(ticket, raw(keys.sender.publicKey()), keys.recipient,
                                             u"AAAAAAAAAAAAAAAAAAAAAA", u"skrzynka-odbiorcy");
    EXPECT_EQ(opened.view(), expected);
    // After a fixed prefix come a zero byte, the share (the run of 22 bytes 41), another zero and
    // the box.
    EXPECT_EQ(ParcelSeal::associatedData(u"AAAAAAAAAAAAAAAAAAAAAA", u"skrzynka-odbiorcy")->toHex(),
              "706c69766f6b2076312070617263656c004141414141414141414141414141414141414141414100736b727a796e6b612d6f6"
              "462696f726379");
}

TEST(ParcelSeal, FailsForAnotherShareMailboxOrSender)
{
    const Keys keys;
    const auto stranger = X25519::PrivateKey::generate();
    const QByteArray ticket =
        ParcelSeal::seal(keys.key, raw(keys.recipient.publicKey()), keys.sender, u"share-S", u"box-B");
    const QByteArray sender = raw(keys.sender.publicKey());
    // The unchanged arguments have to open; otherwise the failures below would say nothing about
    // the argument that each case alters.
    EXPECT_EQ(ParcelSeal::open(ticket, sender, keys.recipient, u"share-S", u"box-B"), keys.key);

    struct Case {
        const char* what;
        QByteArray sender;
        const X25519::PrivateKey* recipient;
        QString share;
        QString box;
    };
    const Case cases[] = {
        {"another share", sender, &keys.recipient, "share-T", "box-B"},
        {"another mailbox", sender, &keys.recipient, "share-S", "box-C"},
        {"another sender", raw(stranger.publicKey()), &keys.recipient, "share-S", "box-B"},
        {"another recipient", sender, &stranger, "share-S", "box-B"},
        {"share with a blank more", sender, &keys.recipient, "share-S ", "box-B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openFailure(ticket, c.sender, *c.recipient, c.share, c.box), ParcelSealError::Case::failed) << c.what;

    // Flips the lowest bit of one byte at a time. The length stays right, so the answer has to be
    // failed and not malformed, wherever in the ticket the change lies.
    for (qsizetype at = 0; at < ticket.size(); ++at) {
        QByteArray changed = ticket;
        changed[at] = char(changed[at] ^ 0x01);
        EXPECT_EQ(openFailure(changed, sender, keys.recipient, u"share-S", u"box-B"), ParcelSealError::Case::failed)
            << "byte " << at;
    }
}

TEST(ParcelSeal, RefusesMalformedInputsBeforeAnyCryptography)
{
    const Keys keys;
    const QByteArray recipient = raw(keys.recipient.publicKey());
    const QByteArray sender = raw(keys.sender.publicKey());
    const QByteArray ticket = ParcelSeal::seal(keys.key, recipient, keys.sender, u"s", u"b");
    // A zero separates share and box in the associated data, so a zero inside either would make it
    // ambiguous: share a0b with box c and share a with box b0c would both give a0b0c.
    const QString withZero = QStringLiteral("a") + QChar(0) + u'b';

    EXPECT_EQ(openFailure(ticket.left(79), sender, keys.recipient, u"s", u"b"), ParcelSealError::Case::malformed);
    EXPECT_EQ(openFailure(ticket + 'x', sender, keys.recipient, u"s", u"b"), ParcelSealError::Case::malformed);
    EXPECT_EQ(openFailure(ticket, sender.left(31), keys.recipient, u"s", u"b"), ParcelSealError::Case::malformed);
    EXPECT_EQ(openFailure(ticket, sender, keys.recipient, withZero, u"b"), ParcelSealError::Case::malformed);
    EXPECT_EQ(openFailure(ticket, sender, keys.recipient, u"s", withZero), ParcelSealError::Case::malformed);

    const std::pair<QByteArray, QString> sealing[] = {{recipient.left(31), "b"}, {recipient, withZero}};
    for (const auto& [key, box] : sealing) {
        try {
            (void)ParcelSeal::seal(keys.key, key, keys.sender, u"s", box);
            ADD_FAILURE() << "sealed";
        } catch (const ParcelSealError& error) {
            EXPECT_EQ(error.which(), ParcelSealError::Case::malformed);
        }
    }
}

TEST(ParcelSeal, EveryTicketIsFreshAndOfOneLength)
{
    const Keys keys;
    const QByteArray recipient = raw(keys.recipient.publicKey());
    const QByteArray one = ParcelSeal::seal(keys.key, recipient, keys.sender, u"", u"");
    const QByteArray two = ParcelSeal::seal(keys.key, recipient, keys.sender, u"", u"");
    EXPECT_NE(one, two);
    for (const QByteArray& ticket : {one, two}) {
        EXPECT_EQ(ParcelSeal::open(ticket, raw(keys.sender.publicKey()), keys.recipient, u"", u""), keys.key);
        const QString text = Base64Url::encode(ticket);
        // A ticket has 80 bytes, or 640 bits; at 6 bits a character that takes 106.67, so 107
        // characters without padding.
        EXPECT_EQ(text.size(), 107);
        EXPECT_FALSE(text.contains(u'='));
    }
    EXPECT_EQ(ParcelSeal::associatedData(u"", u"")->toHex(), "706c69766f6b2076312070617263656c0000");
}

TEST(ParcelSeal, TicketReaderSurvivesItsSeeds)
{
    const std::filesystem::path folder = std::filesystem::path{PLIVOK_FUZZ_SEEDS} / "parcel_ticket";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator{folder}) {
        QFile file{QString::fromStdString(entry.path().string())};
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.path();
        // No result is compared: a seed passes when the call returns without crashing or throwing.
        fuzz::parcelTicket(file.readAll());
        ++seeds;
    }
    // With an empty folder the loop would not run at all and the test would pass unnoticed.
    EXPECT_GT(seeds, 0);
}

} // namespace
} // namespace plivok
