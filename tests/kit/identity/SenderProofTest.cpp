/*
 * Checks how a device card proves which person its device belongs to. A Who comes either in a
 * short form, a signature over person, birth time, device key, server and box, or in a full form,
 * the person's signed card listing the device. Each test attaches a Who to a card and asks
 * provenPerson, which returns nothing when the proof fails; a name or a key move that fails its
 * own check is only left out, and the person stays proven. The last tests cover the JSON forms and
 * the agreement of several cards about one device.
 */
#include "Vectors.h"

#include "base/Json.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/NameProof.h"
#include "kit/identity/PersonGift.h"

#include <gtest/gtest.h>

#include <chrono>

namespace plivok {
namespace {

using namespace vectors;

const WallTime now{std::chrono::seconds{1'750'000'000}};

// The phone's card at the relay and box that the signed vectors name. Changing its key, server or
// box breaks the fixed short form, and changing its key or kind breaks the match with the signed
// card.
DeviceCard phoneCard()
{
    return {key(phoneKey),
            DeviceKind::iphone,
            u"Telefon",
            UrlText::parse(QString::fromLatin1(server)),
            QString::fromLatin1(box),
            Base64Url::encode(filled(3))};
}

std::vector<QByteArray> directory()
{
    return {b64(directoryKey)};
}

Who readWho(const Json::Value& value)
{
    return Json::fromValue<Who>(value);
}

TEST(SenderProof, ShortFormMatchesAnOutsideSigner)
{
    const DeviceCard card = phoneCard();
    const Who who = Who::make(person(), card.pub, card.server, card.box);
    EXPECT_EQ(who.shortForm, b64(shortForm));
    // Only "s" is written: the person key and birth time are already inside it.
    EXPECT_EQ(Json::dump(Json::toValue(who)), QByteArray(R"({"s":")") + shortForm + R"("})");
}

TEST(SenderProof, DeviceStatementWithoutRelay)
{
    const QByteArray statement = Who::deviceStatement(b64(personKey), 1, b64(phoneKey), std::nullopt, std::nullopt);
    // 32 bytes of person key, 8 of birth time, 32 of device key and one NUL that stays when server
    // and box are both absent.
    EXPECT_EQ(statement.size(), 73);
    // The birth time is big-endian, so 1 ends up in the last of its eight bytes.
    EXPECT_EQ(statement.mid(32, 8), QByteArray::fromHex("0000000000000001"));
    EXPECT_EQ(statement.back(), '\0');
}

TEST(SenderProof, ShortFormProvesKeyAndMailboxButNotKindOrName)
{
    const DeviceCard card =
        phoneCard().withWho(Who::make(person(), key(phoneKey), phoneCard().server, phoneCard().box));
    const auto proven = card.provenPerson({}, now);
    ASSERT_TRUE(proven);
    EXPECT_EQ(proven->person, key(personKey));
    EXPECT_EQ(proven->born, 1'600'000'000);
    // The short form says nothing about these, so they must stay unset rather than be filled from
    // the card's own claims.
    EXPECT_FALSE(proven->card || proven->signedCard || proven->handle || proven->movedFrom);

    // Name and kind are outside the signed statement, so changing them leaves the proof standing;
    // neither may be taken as proven by it.
    DeviceCard renamed = card;
    renamed.name = QStringLiteral("Inny");
    renamed.kind = DeviceKind::ipad;
    EXPECT_TRUE(renamed.provenPerson({}, now));

    DeviceCard otherBox = card;
    otherBox.box = QStringLiteral("AbCdEfGhIjKlMnOpQrStUw");
    EXPECT_FALSE(otherBox.provenPerson({}, now));
    DeviceCard noRelay = card;
    // Dropping the server changes the statement that is rebuilt for the check, so the signature no
    // longer fits.
    noRelay.server.reset();
    EXPECT_FALSE(noRelay.provenPerson({}, now));
}

TEST(SenderProof, ShortFormBornMustFitSignedSixtyFourBits)
{
    // Signed by the person over a statement whose born has the top bit set.
    const DeviceCard card = phoneCard();
    const QByteArray top = QByteArray::fromHex("8000000000000000");
    // The cast turns the top bit into the lowest signed value, which has the same eight bytes, so
    // the statement and the short form agree.
    const std::int64_t born = std::int64_t(readBigEndian(top));
    const QByteArray statement = Who::deviceStatement(b64(personKey), born, bytesOf(card.pub), card.server, card.box);
    Who who;
    // The layout is person key, birth time, signature: 32 + 8 + 64 = 104 bytes. The signature is
    // genuine, so the refusal has to come from the birth time.
    who.shortForm = b64(personKey) + top + person().signature("plivok v1 device", statement);
    EXPECT_FALSE(card.withWho(who).provenPerson({}, now));

    // The same person key with birth time 0 is accepted, so zero is not treated as missing.
    const PersonIdentity newborn{Ed25519::PrivateKey::fromSeed(counting(1)), 0};
    EXPECT_TRUE(card.withWho(Who::make(newborn, card.pub, card.server, card.box)).provenPerson({}, now));
}

TEST(SenderProof, FullFormProvesTheListedDevice)
{
    const Who who = Who::full(QByteArray(cardJson), b64(cardSig));
    const auto proven = phoneCard().withWho(who).provenPerson({}, now);
    ASSERT_TRUE(proven);
    EXPECT_EQ(proven->person, key(personKey));
    // The signed card is handed on byte for byte; writing its JSON anew could change the bytes the
    // signature covers.
    EXPECT_EQ(proven->signedCard, (SignedPersonCard{QByteArray(cardJson), b64(cardSig)}));
    ASSERT_TRUE(proven->card);
    EXPECT_EQ(proven->card->seq, 3);
    EXPECT_FALSE(proven->handle); // the card names "zofia", but no directory vouched for it

    // Unlike the short form, the full form does bind the kind, since the card lists this key as an
    // iPhone.
    DeviceCard ipad = phoneCard().withWho(who);
    ipad.kind = DeviceKind::ipad;
    EXPECT_FALSE(ipad.provenPerson({}, now));
    // Server, box and kind match the listed phone, but the key is the computer's, which the card
    // does not list.
    DeviceCard unlisted{key(computerKey),   DeviceKind::iphone, u"x",
                        phoneCard().server, phoneCard().box,    phoneCard().post};
    EXPECT_FALSE(unlisted.withWho(who).provenPerson({}, now));
}

TEST(SenderProof, FormsMustNotMix)
{
    // Both halves are valid alone, yet together they are refused, so no reader has to choose which
    // one counts.
    Who both = Who::full(QByteArray(cardJson), b64(cardSig));
    both.shortForm = b64(shortForm);
    EXPECT_FALSE(phoneCard().withWho(both).provenPerson({}, now));
    // A card without its signature is refused, and so is the Who with nothing in it below.
    Who lonely;
    lonely.card = QByteArray(cardJson);
    EXPECT_FALSE(phoneCard().withWho(lonely).provenPerson({}, now));
    EXPECT_FALSE(phoneCard().withWho(Who{}).provenPerson({}, now));
}

TEST(SenderProof, NameCountsOnlyUnderItsProof)
{
    const QByteArray proof = b64(nameProof);
    const DeviceCard card = phoneCard();
    // Expects the person to be proven before returning the handle, so that an empty result means a
    // refused name and not a failed proof.
    const auto handleOf = [&](const Who& who, std::vector<QByteArray> keys, WallTime at) {
        const auto proven = card.withWho(who).provenPerson(keys, at);
        EXPECT_TRUE(proven);
        return proven ? proven->handle : std::nullopt;
    };
    const Who shortWho = Who::make(person(), card.pub, card.server, card.box, QStringLiteral("zofia"), proof);
    EXPECT_EQ(handleOf(shortWho, directory(), now), u"zofia");
    // With no directory key there is nobody to vouch for the name, though the person is still
    // proven.
    EXPECT_FALSE(handleOf(shortWho, {}, now));
    // One second past the expiry; the exact second of expiry is not tested here.
    const WallTime expired{std::chrono::seconds{nameProofExpiry + 1}};
    EXPECT_FALSE(handleOf(shortWho, directory(), expired));
    // The proof was made for "zofia", so it does not cover another name for the same person.
    EXPECT_FALSE(handleOf(Who::make(person(), card.pub, card.server, card.box, QStringLiteral("zenon"), proof),
                          directory(), now));
    // No handle is passed here: the full form takes it from the signed card, and the directory's
    // proof makes it count.
    EXPECT_EQ(handleOf(Who::full(QByteArray(cardJson), b64(cardSig), proof), directory(), now), u"zofia");
}

TEST(SenderProof, KeyMoveCountsOnlyInTheFullFormWhenItVerifies)
{
    const Who::Moved moved{b64(formerKey), b64(moveSig)};
    const PersonIdentity former{Ed25519::PrivateKey::fromSeed(filled(9)), 0};
    // Ed25519 signatures are deterministic, so a freshly made move equals the fixed one byte for
    // byte.
    EXPECT_EQ(Who::Moved::make(former, key(personKey)), moved);

    // Reads through the result without testing it, so each case used here must still prove its
    // person; a bad move may only leave movedFrom empty.
    const auto movedFrom = [](const Who& who) { return phoneCard().withWho(who).provenPerson({}, now)->movedFrom; };
    EXPECT_EQ(movedFrom(Who::full(QByteArray(cardJson), b64(cardSig), std::nullopt, moved)), key(formerKey));

    Who::Moved badSig = moved;
    // Flipping one bit keeps the length right, so only verifying the signature can reject it.
    badSig.sig[0] = char(badSig.sig[0] ^ 1);
    EXPECT_FALSE(movedFrom(Who::full(QByteArray(cardJson), b64(cardSig), std::nullopt, badSig)));
    // The signature is genuine, but the former key and the current key are the same, which is no
    // move.
    const Who::Moved toItself = Who::Moved::make(person(), key(personKey));
    EXPECT_FALSE(movedFrom(Who::full(QByteArray(cardJson), b64(cardSig), std::nullopt, toItself)));
    Who shortMoved = Who::make(person(), key(phoneKey), phoneCard().server, phoneCard().box);
    // The move is valid and is set by hand, because the short form does not carry one.
    shortMoved.moved = moved;
    EXPECT_FALSE(movedFrom(shortMoved));
}

TEST(SenderProof, JsonForms)
{
    const std::string card = Base64Url::encode(QByteArray(cardJson)).toStdString();
    // Each entry breaks one rule about which fields may stand together or what they must look
    // like. The four with a null show that a field counts as present by its name alone, so null is
    // not another way of leaving it out. The 71-byte proof is one short of the 72 a real one has.
    const std::pair<const char*, Json::Value> malformed[] = {
        {"card, sig and s", {{"card", card}, {"sig", cardSig}, {"s", shortForm}}},
        {"card and handle", {{"card", card}, {"sig", cardSig}, {"handle", "zofia"}}},
        {"card without sig", {{"card", card}}},
        {"neither", {{"proof", nameProof}}},
        {"s and moved", {{"s", shortForm}, {"moved", {{"old", formerKey}, {"sig", moveSig}}}}},
        {"s and sig", {{"s", shortForm}, {"sig", cardSig}}},
        {"proof of 71 bytes", {{"s", shortForm}, {"proof", Base64Url::encode(QByteArray(71, 1)).toStdString()}}},
        {"bad move", {{"card", card}, {"sig", cardSig}, {"moved", {{"old", formerKey}}}}},
        {"card padded", {{"card", card + "="}, {"sig", cardSig}}},
        {"card and a null s", {{"card", card}, {"sig", cardSig}, {"s", nullptr}}},
        {"card and a null handle", {{"card", card}, {"sig", cardSig}, {"handle", nullptr}}},
        {"s and a null sig", {{"s", shortForm}, {"sig", nullptr}}},
        {"s and a null moved", {{"s", shortForm}, {"moved", nullptr}}},
    };
    for (const auto& [what, value] : malformed)
        EXPECT_THROW(readWho(value), JsonError) << what;

    // A handle in the wrong form is dropped without an error, and the rest of the value is kept.
    const Who capital = readWho({{"s", shortForm}, {"handle", "Zofia"}});
    EXPECT_FALSE(capital.handle);
    EXPECT_EQ(capital.shortForm, b64(shortForm));

    Who full = Who::full(QByteArray(cardJson), b64(cardSig), b64(nameProof), Who::Moved{b64(formerKey), b64(moveSig)});
    // The full form already has the name in its card, so a handle set beside it must not be
    // written; reading would refuse the two together.
    full.handle = QStringLiteral("zofia");
    const Json::Value written = Json::toValue(full);
    EXPECT_FALSE(written.contains("handle"));
    Who expected = full;
    expected.handle.reset();
    EXPECT_EQ(readWho(written), expected);
}

TEST(PersonGift, CardsAgreeWhenEveryProofForTheDeviceNamesThePerson)
{
    const DeviceCard proven =
        phoneCard().withWho(Who::make(person(), key(phoneKey), phoneCard().server, phoneCard().box));
    // Another person who validly signs for the same phone key, so the conflict is between two good
    // proofs.
    const PersonIdentity stranger{Ed25519::PrivateKey::fromSeed(filled(5)), 0};
    const DeviceCard other =
        phoneCard().withWho(Who::make(stranger, key(phoneKey), phoneCard().server, phoneCard().box));
    const DeviceCard elsewhere{key(computerKey), DeviceKind::mac, u"Mac"};
    const QByteArray device = b64(phoneKey);
    const QByteArray who = b64(personKey);

    // With no cards there is nothing to contradict the claim.
    EXPECT_TRUE(PersonGift::cardsAgree({}, device, who, now, {}));
    // The second card has no Who and so makes no claim. The third carries the stranger's, but
    // belongs to another device and is passed over.
    const DeviceCard agreeing[] = {proven, phoneCard(), elsewhere.withWho(other.who)};
    EXPECT_TRUE(PersonGift::cardsAgree(agreeing, device, who, now, {}));
    const DeviceCard disagreeing[] = {proven, other};
    EXPECT_FALSE(PersonGift::cardsAgree(disagreeing, device, who, now, {}));
    // An empty Who is not the same as none: it is a claim that proves nobody, and for this device
    // that counts as disagreement.
    const DeviceCard broken[] = {phoneCard().withWho(Who{})};
    EXPECT_FALSE(PersonGift::cardsAgree(broken, device, who, now, {}));
}

} // namespace
} // namespace plivok
