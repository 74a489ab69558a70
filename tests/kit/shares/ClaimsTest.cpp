/*
 * Covers the way a share's key reaches a browser that asks for it. A browser posts a claim with
 * its public key, the app lists it, and RelayClaim wraps the share key for that public key, so
 * that the matching private key opens it. The tests check the wrapping alone, then the whole way
 * through a relay in the same process, with a script run by node in the browser's place. The last
 * test drives ClaimRows, which keeps the claims on display, through a sequence of times where each
 * step builds on the one before.
 */
#include "kit/shares/ClaimRows.h"
#include "kit/shares/RelayClaim.h"

#include "base/Base64Url.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/RelayError.h"
#include "platform/CurlHttpClient.h"
#include "tests/kit/shares/ShareTesting.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;

// Copies the key with its length given, since its bytes may include zeros. The result is the
// uncompressed form: a marker byte, then 32 bytes each of x and y.
QByteArray bytesOf(const P256::PublicKey& key)
{
    return {reinterpret_cast<const char*>(key.data()), qsizetype(key.size())};
}

TEST(RelayClaim, WrapsTheKeyForThatBrowserAlone)
{
    const ShareKey key = ShareKey::random();
    const auto browser = P256::PrivateKey::generate();
    const auto sender = P256::PrivateKey::generate();
    // With sender and nonce fixed, sealing is repeatable, which is what the comparison below
    // relies on. The 60 bytes of wrapped fit the 12-byte nonce, a 32-byte key and a 16-byte tag.
    const QByteArray nonce(12, '\x07');
    const ClaimAnswer answer = RelayClaim::seal(key.view(), bytesOf(browser.publicKey()), sender, nonce);
    EXPECT_EQ(answer, RelayClaim::seal(key.view(), bytesOf(browser.publicKey()), sender, nonce));
    EXPECT_EQ(answer.wrapped.size(), 60);
    EXPECT_EQ(RelayClaim::open(answer, browser), key);

    ClaimAnswer changed = answer;
    // One flipped bit must make opening fail rather than give a different key.
    changed.wrapped[20] = char(changed.wrapped[20] ^ 1);
    EXPECT_THROW((void)RelayClaim::open(changed, browser), RelayError);
    EXPECT_THROW((void)RelayClaim::open(answer, P256::PrivateKey::generate()), RelayError);
    // Marker 0x02 with the true x is a well-formed compressed point, so this is refused for its
    // form alone: seal() takes only uncompressed keys.
    QByteArray compressed = bytesOf(browser.publicKey()).first(33);
    compressed[0] = 0x02;
    EXPECT_THROW((void)RelayClaim::seal(key.view(), compressed, sender, nonce), RelayError);
}

TEST(RelayClaim, FingerprintsHaveThreeOrFourEmojiFromTheirOwnLabel)
{
    const QByteArray pub = bytesOf(P256::PrivateKey::generate().publicKey());
    // Without a salt there are three emoji, with a salt of 16 bytes four. A salt of any other
    // length, as the 15 bytes here, gives none at all instead of falling back to three.
    EXPECT_EQ(RelayClaim::emojiFingerprint(pub, std::nullopt).size(), 3);
    EXPECT_EQ(RelayClaim::emojiFingerprint(pub, QByteArray(16, 'a')).size(), 4);
    EXPECT_TRUE(RelayClaim::emojiFingerprint(pub, QByteArray(15, 'a')).isEmpty());
    // An unknown system is left out of the label, and an unknown browser becomes a general word
    // for one. Names are matched with their case, so Chrome on iOS in capitals counts as unknown
    // on both sides.
    EXPECT_EQ(PendingClaim::labelOf(u"safari"_s, u"ios"_s), u"Safari na iPhonie");
    EXPECT_EQ(PendingClaim::labelOf(u"edge"_s, u"beos"_s), u"Edge");
    EXPECT_EQ(PendingClaim::labelOf(u"lynx"_s, u"android"_s), u"Przeglądarka na Androidzie");
    EXPECT_EQ(PendingClaim::labelOf(u"Chrome"_s, u"iOS"_s), u"Nieznane urządzenie");
}

TEST(RelayClaim, AnAnswerThroughTheRelayOpensInABrowserAndNotWhenChanged)
{
    test::InProcessRelay relay;
    SystemClock clock;
    CurlHttpClient http{clock};
    RelayClient client{relay.account(), http};
    const CreatedShare share = test::run(client.createShare(2, ShareTTL::hour));
    const auto browser = P256::PrivateKey::generate();
    const QByteArray pub = bytesOf(browser.publicKey());
    // Adds the claim directly at the relay, as a browser would have posted it.
    const std::string id = relay.relay.addClaim(share.id.toStdString(), Base64Url::encode(pub).toStdString(), "firefox",
                                                "linux", Base64Url::encode(QByteArray(16, 's')).toStdString());

    const auto listed = test::run(client.pendingClaims(share.id, false));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].publicKey, pub);
    EXPECT_EQ(listed[0].deviceLabel, u"Firefox na Linuksie");
    EXPECT_EQ(listed[0].emoji.size(), 4);

    const ShareKey key = ShareKey::random();
    const UnixTime now{1'000};
    // The fifth argument is a time before which no answer goes out: 1001 is refused at 1000, while
    // 1000 at 1000 passes, and nullopt sets no bound.
    EXPECT_THROW(test::run(RelayClaim::answer(listed[0], share.id, key, client, UnixTime{1'001}, now)),
                 RelayClaimError);
    test::run(RelayClaim::answer(listed[0], share.id, key, client, now, now));
    // A second answer meets the relay's 409 and still counts as delivered.
    test::run(RelayClaim::answer(listed[0], share.id, key, client, std::nullopt, now));

    const auto sent = relay.relay.claimAnswer(share.id.toStdString(), id);
    ASSERT_TRUE(sent);
    // The script gets the browser's private number and the two halves of its public key; the
    // marker byte at index 0 is skipped.
    const QString d = Base64Url::encode(browser.raw().view());
    const QString x = Base64Url::encode(pub.mid(1, 32)), y = Base64Url::encode(pub.mid(33, 32));
    const QString sender = QString::fromStdString(sent->first), wrapped = QString::fromStdString(sent->second);
    EXPECT_EQ(test::node("open-claim.js", {d, x, y, sender, wrapped}), key.view().toByteArray().toHex());

    QByteArray changed = *Base64Url::decode(wrapped);
    // The script has to reject the altered answer too, which shows as nullopt and not as a wrong
    // key.
    changed[30] = char(changed[30] ^ 0x10);
    EXPECT_EQ(test::node("open-claim.js", {d, x, y, sender, Base64Url::encode(changed)}), std::nullopt);
}

TEST(RelayClient, ListsAtMostThirtyTwoClaimsAndRefusesABadSalt)
{
    test::InProcessRelay relay;
    SystemClock clock;
    CurlHttpClient http{clock};
    RelayClient client{relay.account(), http};
    const CreatedShare share = test::run(client.createShare(1, ShareTTL::hour));
    const std::string pub = Base64Url::encode(bytesOf(P256::PrivateKey::generate().publicKey())).toStdString();
    for (int i = 0; i < 40; ++i)
        relay.relay.addClaim(share.id.toStdString(), pub, "chrome", "android");
    // All 40 claims are waiting at the relay, but the list stops at 32.
    EXPECT_EQ(test::run(client.pendingClaims(share.id, false)).size(), 32u);

    // A fresh share keeps the 40 claims above out of this check. The salt has 22 characters, as 16
    // bytes would in base64url, but ends in padding. One bad claim fails the whole listing instead
    // of being left out.
    const CreatedShare other = test::run(client.createShare(1, ShareTTL::hour));
    relay.relay.addClaim(other.id.toStdString(), pub, "chrome", "android", std::string(21, 'A') + "=");
    EXPECT_THROW(test::run(client.pendingClaims(other.id, false)), RelayAPIError);
}

TEST(ClaimRows, AnsweredRowsLingerAndClosedRowsLeaveFromTheEnd)
{
    const auto key = bytesOf(P256::PrivateKey::generate().publicKey());
    const auto claim = [&](const char* id) {
        return PendingClaim::make(QString::fromLatin1(id), key, u"edge"_s, u"windows"_s, UnixTime{0}, std::nullopt);
    };
    ClaimRows rows;
    // update() returns true when it added a row, not whenever something changed: the next call
    // marks a as expired and still returns false.
    EXPECT_TRUE(rows.update({claim("a"), claim("b")}, UnixTime{10}));
    EXPECT_FALSE(rows.update({claim("b")}, UnixTime{11})); // a expires, stays while b waits
    EXPECT_EQ(rows.rows[0].state, ClaimRows::State::expired);
    EXPECT_FALSE(rows.nextPruneDate());
    EXPECT_FALSE(rows.answer(u"a"_s, UnixTime{11}, 0));
    // A row stays one second longer than the third argument, with a negative one counted as zero.
    // Answered at 12 with -3, b may go at 13; answered at 13 with 2 below, it is still there at
    // 15.5 and gone at 16.
    ASSERT_TRUE(rows.answer(u"b"_s, UnixTime{12}, -3));
    EXPECT_FALSE(rows.answer(u"b"_s, UnixTime{12}, 0));
    EXPECT_EQ(rows.nextPruneDate()->seconds, 13);

    // Reopening, for an answer that did not get through, cancels the planned removal and makes the
    // row answerable again.
    rows.reopen(u"b"_s);
    EXPECT_FALSE(rows.update({claim("b")}, UnixTime{12.5}));
    EXPECT_EQ(rows.rows.size(), 2u);
    EXPECT_TRUE(rows.rows[1].isWaiting());

    ASSERT_TRUE(rows.answer(u"b"_s, UnixTime{13}, 2));
    EXPECT_FALSE(rows.update({claim("b")}, UnixTime{15.5})); // still answered, shown, not added again
    EXPECT_EQ(rows.rows.size(), 2u);
    // Once b may leave, a above it goes as well. The relay still lists b, yet it is not added back
    // in the same call.
    EXPECT_FALSE(rows.update({claim("b")}, UnixTime{16}));
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_TRUE(rows.update({claim("a")}, UnixTime{17})); // pruned, so a returns as new
}

} // namespace
} // namespace plivok
