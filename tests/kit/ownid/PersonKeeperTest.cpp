/*
 * Runs person keepers against counting, failing stores and a hand-moved clock. Each keeper
 * combines a shared store, which several devices may see, with its own secret store; update()
 * settles on an identity, puts the device on the card and returns what changed. The tests play out
 * devices meeting by calling update() on one after another over the same shared store, so the
 * order of calls is the scenario. Entries are often read or planted in the memory stores directly,
 * under osoba and related names. Time moves only when a test advances it, which decides which
 * identity is older.
 */
#include "kit/ownid/PersonKeeper.h"
#include "kit/identity/DeviceIdentity.h"

#include "tests/kit/ownid/OwnTesting.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;
using Change = PersonKeeper::Change;
using Role = PersonKeeper::Role;

const QString localKeys[] = {QStringLiteral("osoba.used"), QStringLiteral("osoba.moved"),
                             QStringLiteral("osoba.origin"), QStringLiteral("osoba.listed"),
                             QStringLiteral("osoba.find")};

/// One device of the owner: its own secret store, a shared store that may be another device's too.
struct Device {
    Device(FlakySharedStore& shared, Role role, std::uint8_t fill, ManualClock& clock)
        : entry(test::device(fill)), keeper(shared, local, role, clock)
    {
    }
    // Declared before keeper, which works on this store for its whole life.
    FlakySecretStore local;
    PersonCard::Device entry;
    PersonKeeper keeper;

    Change update(const char* name = "Biurko") { return keeper.update(entry, QString::fromUtf8(name)); }
    Key32 person() const { return keeper.identity()->publicKey(); }
};

struct PersonKeeperTest : ::testing::Test {
    ManualClock clock{at(startSecond)};
    FlakySharedStore shared;

    void advance(std::int64_t seconds) { clock.advance(std::chrono::seconds{seconds}); }
};

TEST_F(PersonKeeperTest, ReceivingKeeperWaitsAndWritesNothing)
{
    Device mac{shared, Role::receives, 1, clock};
    EXPECT_EQ(mac.update(), Change::none);
    EXPECT_FALSE(mac.keeper.identity());
    EXPECT_TRUE(mac.keeper.isWaitingForIdentity());
    EXPECT_EQ(shared.writes + mac.local.writes, 0);
}

TEST_F(PersonKeeperTest, CreatingKeeperMakesOneSignedCard)
{
    Device phone{shared, Role::creates, 1, clock};
    int notified = 0;
    phone.keeper.observe([&] { ++notified; });
    // A blank name falls back to the name of the device kind, here Mac.
    EXPECT_EQ(phone.update("  "), Change::created);
    const PersonCard& card = *phone.keeper.card();
    EXPECT_EQ(card.seq, 1);
    EXPECT_EQ(card.at, startSecond);
    EXPECT_EQ(card.born, startSecond);
    EXPECT_EQ(card.name, u"Mac");
    ASSERT_EQ(card.devices.size(), 1u);
    EXPECT_EQ(card.devices[0], phone.entry);
    EXPECT_EQ(card.main, phone.entry.pub);
    EXPECT_GT(notified, 0);
    EXPECT_EQ(shared.store.read(QStringLiteral("osoba")), phone.local.store.load(QStringLiteral("osoba.used")));

    // Nothing changed: nothing signed, nothing written.
    const int writes = shared.writes + phone.local.writes;
    // An hour is less than the day after which a last-seen second is renewed, so even that causes
    // no write.
    advance(3600);
    EXPECT_EQ(phone.update("  "), Change::none);
    EXPECT_EQ(shared.writes + phone.local.writes, writes);
    EXPECT_EQ(phone.keeper.card()->seq, 1);

    // A new relay server replaces this device's entry in a newly signed card.
    phone.entry.server = UrlText::parse(u"https://other.example");
    EXPECT_EQ(phone.update(), Change::cardChanged);
    EXPECT_EQ(phone.keeper.card()->seq, 2);
    EXPECT_EQ(phone.keeper.card()->at, startSecond + 3600);
    EXPECT_EQ(phone.keeper.card()->devices, std::vector{phone.entry});
}

TEST_F(PersonKeeperTest, AFailingStoreReadNeverMakesAPerson)
{
    for (const bool sharedFails : {true, false}) {
        FlakySharedStore store;
        // This role may make an identity, so it is the one that would replace a person if an
        // unreadable store were taken for an empty one.
        Device phone{store, Role::creates, 1, clock};
        store.failReads = sharedFails;
        phone.local.failReads = !sharedFails;
        EXPECT_THROW(phone.update(), KeychainError);
        EXPECT_FALSE(phone.keeper.identity());
        EXPECT_EQ(store.writes + phone.local.writes, 0);
        EXPECT_FALSE(phone.keeper.isWaitingForIdentity());
    }
}

TEST_F(PersonKeeperTest, KeepersSharingAStoreConvergeOnTheOldestIdentity)
{
    // A tablet made its own person while it could not see the shared store.
    FlakySharedStore elsewhere;
    Device tablet{elsewhere, Role::creates, 3, clock};
    tablet.update();
    // Makes the tablet's identity the older one: born at startSecond, against startSecond + 100
    // for the phone's.
    advance(100);

    Device phone{shared, Role::creates, 1, clock};
    Device mac{shared, Role::receives, 2, clock};
    EXPECT_EQ(phone.update(), Change::created);
    EXPECT_EQ(mac.update(), Change::cardChanged);
    EXPECT_EQ(mac.person(), phone.person());
    // Remembers which identity came out of the shared store; it moves along when that one is
    // replaced there.
    EXPECT_EQ(mac.local.store.load(QStringLiteral("osoba.origin")), bytesOf(phone.person()).toByteArray());

    // The tablet's identity is older, so it wins: published over the phone's, and followed by both.
    PersonKeeper tabletHere{shared, tablet.local, Role::creates, clock};
    EXPECT_EQ(tabletHere.update(tablet.entry, QStringLiteral("Tablet")), Change::cardChanged);
    EXPECT_EQ(phone.update(), Change::switched);
    EXPECT_EQ(phone.person(), tabletHere.identity()->publicKey());
    EXPECT_TRUE(phone.keeper.moveNote()); // the phone's identity was young

    EXPECT_EQ(mac.update(), Change::switched);
    EXPECT_EQ(mac.person(), phone.person());
    EXPECT_EQ(mac.local.store.load(QStringLiteral("osoba.origin")), bytesOf(mac.person()).toByteArray());

    // The tablet last updated before the other two followed it, so one more round is needed for
    // all three cards to agree.
    tabletHere.update(tablet.entry, QStringLiteral("Tablet"));
    phone.update();
    mac.update();
    const PersonCard& card = *tabletHere.card();
    EXPECT_EQ(card.devices.size(), 3u);
    EXPECT_EQ(*phone.keeper.card(), card);
    EXPECT_EQ(*mac.keeper.card(), card);
}

TEST_F(PersonKeeperTest, ReceivingKeeperKeepsAnIdentityItDidNotTakeFromTheStore)
{
    // The Mac got its identity from the phone; a different, older one then turns up in the shared store.
    FlakySharedStore elsewhere;
    Device older{elsewhere, Role::creates, 3, clock};
    older.update();
    // The giver's identity is born 10 seconds later, so by age alone the other one would win.
    advance(10);
    FlakySharedStore phoneStore;
    Device giver{phoneStore, Role::creates, 1, clock};
    giver.update();

    Device mac{shared, Role::receives, 2, clock};
    // receiveIdentity takes no device, so this earlier update is what tells the keeper its own.
    mac.keeper.update(mac.entry, QStringLiteral("Mac"));
    EXPECT_EQ(mac.keeper.receiveIdentity(bytesOf(giver.person()).toByteArray(),
                                         giver.keeper.identity()->privateKey().seed().view().toByteArray(),
                                         *giver.keeper.ownSignedCard()),
              Change::cardChanged);
    // An identity handed over directly is not published to the shared store by a receiving keeper.
    EXPECT_EQ(shared.writes, 0);

    shared.store.write(*elsewhere.store.read(QStringLiteral("osoba")), QStringLiteral("osoba"));
    const int writes = shared.writes;
    mac.update();
    // In the test before, the Mac took its identity from the store and did switch; here it did
    // not, so it stays.
    EXPECT_EQ(mac.person(), giver.person());
    EXPECT_EQ(shared.writes, writes);
}

TEST_F(PersonKeeperTest, MoveNoteOnlyForAYoungIdentity)
{
    // The limit is seven days, 604,800 seconds, inclusive; one second more and the switch happens
    // without a note.
    for (const std::int64_t age : {std::int64_t(604'800), std::int64_t(604'801)}) {
        ManualClock local{at(startSecond)};
        FlakySharedStore store, other;
        Device older{store, Role::creates, 3, local};
        older.update();
        local.advance(std::chrono::seconds{10});
        Device phone{other, Role::creates, 1, local};
        phone.update();
        local.advance(std::chrono::seconds{age});
        PersonKeeper moved{store, phone.local, Role::creates, local};
        EXPECT_EQ(moved.update(phone.entry, QStringLiteral("Telefon")), Change::switched) << age;
        EXPECT_EQ(phone.local.store.load(QStringLiteral("osoba.moved")).has_value(), age == 604'800) << age;
        if (age == 604'800) {
            // The full card carries the note, as written here or read by a later keeper, without asking
            // the secret store, which may be slow or locked by then.
            PersonKeeper later{store, phone.local, Role::creates, local};
            // Loads the note from the secret store while that can still be read; after this the
            // answers must come from memory.
            later.update(phone.entry, QStringLiteral("Telefon"));
            phone.local.failReads = true;
            const DeviceCard mine{keyOf(1),           DeviceKind::mac, u"Laptop",
                                  phone.entry.server, phone.entry.box, QString(43, u'P')};
            for (const PersonKeeper* keeper : {&moved, &later}) {
                const DeviceCard shown = keeper->who(mine, false);
                ASSERT_TRUE(shown.who && shown.who->card);
                EXPECT_TRUE(shown.who->moved);
                EXPECT_EQ(shown.who->moved, moved.moveNote());
            }
            // The note's own life is exclusive at the same length: 604,799 seconds after the
            // switch it is there, at 604,800 it is gone. The secret store still cannot be read, so
            // memory and clock decide.
            local.advance(std::chrono::seconds{604'799});
            EXPECT_TRUE(moved.moveNote());
            local.advance(std::chrono::seconds{1});
            EXPECT_FALSE(moved.moveNote());
            EXPECT_FALSE(moved.who(mine, false).who->moved);
        }
    }
}

TEST_F(PersonKeeperTest, AbandonedIdentityIsDroppedEverywhere)
{
    Device phone{shared, Role::creates, 1, clock};
    Device mac{shared, Role::receives, 2, clock};
    phone.update();
    mac.update();
    const Key32 first = phone.person();
    // Planted so that the later check on this entry proves a removal; the content is not even
    // JSON.
    mac.local.store.write("x", QStringLiteral("osoba.find"));

    phone.keeper.abandonIdentity();
    EXPECT_FALSE(shared.store.read(QStringLiteral("osoba")));
    EXPECT_FALSE(phone.keeper.lastDevice());

    // Switched here means to no identity at all: the Mac may not make a new one and waits for the
    // phone's.
    EXPECT_EQ(mac.update(), Change::switched);
    EXPECT_FALSE(mac.keeper.identity());
    for (const QString& each : localKeys)
        EXPECT_FALSE(mac.local.store.load(each)) << each.toStdString();

    EXPECT_EQ(phone.update(), Change::created);
    EXPECT_NE(phone.person(), first);
    EXPECT_EQ(mac.update(), Change::cardChanged);
    EXPECT_EQ(mac.person(), phone.person());
}

TEST_F(PersonKeeperTest, AbandonedListKeepsTheLatest32AndIsNeverLost)
{
    // 32 keys filled with the bytes 100 to 131, in standard Base64 rather than the URL alphabet,
    // fill the list to its limit.
    QByteArray list = "[";
    for (int i = 0; i < 32; ++i)
        list += (i ? ",\"" : "\"") + Base64Url::encodeStandard(QByteArray(32, char(100 + i))).toLatin1() + '"';
    shared.store.write(list + ']', QStringLiteral("porzucone"));
    Device phone{shared, Role::creates, 1, clock};
    phone.update();
    const Key32 abandoned = phone.person();

    // A list that cannot be read is not overwritten.
    shared.failReads = true;
    // Reading the old list comes before anything is given up, so a failure here leaves both the
    // list and the identity.
    EXPECT_THROW(phone.keeper.abandonIdentity(), KeychainError);
    shared.failReads = false;
    EXPECT_EQ(shared.store.read(QStringLiteral("porzucone")), list + ']');
    EXPECT_TRUE(phone.keeper.identity());

    phone.keeper.abandonIdentity();
    const Json::Value kept = Json::parse(*shared.store.read(QStringLiteral("porzucone")));
    ASSERT_EQ(kept.size(), 32u);
    // 33 entries are one too many: the oldest, filled with 100, is dropped and the new one is at
    // the end.
    EXPECT_EQ(kept[0], Base64Url::encodeStandard(QByteArray(32, char(101))).toStdString());
    EXPECT_EQ(kept[31], Base64Url::encodeStandard(bytesOf(abandoned)).toStdString());
}

TEST_F(PersonKeeperTest, ReceivedIdentityMustHoldTogether)
{
    FlakySharedStore phoneStore;
    Device giver{phoneStore, Role::creates, 1, clock};
    giver.update();
    const QByteArray personKey = bytesOf(giver.person()).toByteArray();
    const QByteArray privateKey = giver.keeper.identity()->privateKey().seed().view().toByteArray();
    const SignedPersonCard card = *giver.keeper.ownSignedCard();

    Device mac{shared, Role::receives, 2, clock};
    mac.update();
    // One fault each: no person key, a private key that does not match it, a person key that does
    // not match the private one, and a signature that does not fit the bytes.
    const std::tuple<std::optional<QByteArray>, QByteArray, SignedPersonCard> refused[] = {
        {std::nullopt, privateKey, card},
        {personKey, QByteArray(32, '\x09'), card},
        {bytesOf(person(9).publicKey()).toByteArray(), privateKey, card},
        {personKey, privateKey, SignedPersonCard{card.bytes, QByteArray(64, '\0')}},
    };
    for (const auto& [key, secret, signedCard] : refused)
        EXPECT_THROW(mac.keeper.receiveIdentity(key, secret, signedCard), PersonKeeperError);
    EXPECT_EQ(shared.writes + mac.local.writes, 0);

    EXPECT_EQ(mac.keeper.receiveIdentity(personKey, privateKey, card), Change::cardChanged);
    EXPECT_EQ(mac.person(), giver.person());
    // The Mac has added itself to the giver's card, so the same input a second time changes
    // nothing.
    EXPECT_EQ(mac.keeper.card()->devices.size(), 2u);
    EXPECT_EQ(mac.keeper.receiveIdentity(personKey, privateKey, card), Change::none);
}

TEST_F(PersonKeeperTest, OversizedCardLosesTheLeastSeenDevicesFirst)
{
    // Each address is 722 characters, so five take 3,610 of the 4,096 bytes allowed and leave too
    // little for the rest of six devices.
    const QString longPath = QStringLiteral("https://relay.example/") + QString(700, u'p');
    Device phone{shared, Role::creates, 1, clock};
    phone.update();
    for (std::uint8_t fill = 2; fill <= 6; ++fill) {
        advance(86'400);
        PersonCard::Device other = device(fill);
        other.server = UrlText::parse(longPath);
        phone.keeper.withEdit([other](PersonCard& card) {
            card.devices.push_back(other);
            return true;
        });
    }
    const auto& devices = phone.keeper.card()->devices;
    EXPECT_LT(devices.size(), 6u);
    EXPECT_EQ(devices.front().pub, phone.entry.pub);
    EXPECT_EQ(devices.back().pub, keyOf(6));
    EXPECT_LE(phone.keeper.ownSignedCard()->bytes.size(), 4096);

    // Nothing left to remove: the refresh fails and changes nothing.
    PersonCard::Device huge = phone.entry;
    // The address alone is longer than the whole limit, and this device's own entry may not be
    // dropped.
    huge.server = UrlText::parse(QStringLiteral("https://relay.example/") + QString(4100, u'q'));
    const auto before = *phone.keeper.own();
    EXPECT_THROW(phone.keeper.update(huge, QStringLiteral("x")), PersonKeeperError);
    EXPECT_EQ(*phone.keeper.own(), before);
}

TEST_F(PersonKeeperTest, SenderProofsOfOwnDevices)
{
    Device phone{shared, Role::creates, 1, clock};
    phone.update("Ala");
    DeviceCard mine{keyOf(1), DeviceKind::mac, u"Laptop", phone.entry.server, phone.entry.box, QString(43, u'P')};
    const DeviceCard full = phone.keeper.who(mine, false);
    // The full form replaces the device's name with the person's; the short form below keeps it.
    // Both prove the same person.
    EXPECT_EQ(full.name, u"Ala");
    ASSERT_TRUE(full.who && full.who->card);
    const auto proven = full.provenPerson({}, at(startSecond));
    ASSERT_TRUE(proven);
    EXPECT_EQ(proven->person, phone.person());

    const DeviceCard brief = phone.keeper.shortWhoKeepingName(mine);
    EXPECT_EQ(brief.name, u"Laptop");
    EXPECT_TRUE(brief.who && brief.who->shortForm);
    EXPECT_EQ(brief.provenPerson({}, at(startSecond))->person, phone.person());

    // A handle the own record does not back carries no proof.
    phone.keeper.withEdit([](PersonCard& card) {
        card.handle = QStringLiteral("ala");
        return true;
    });
    // The edit changed the card's handle but gave the record no proof, so the handle is sent
    // without one.
    const DeviceCard named = phone.keeper.who(mine, true);
    EXPECT_EQ(named.who->handle, u"ala");
    EXPECT_FALSE(named.who->proof);
}

TEST_F(PersonKeeperTest, OwnDeviceEdits)
{
    Device phone{shared, Role::creates, 1, clock};
    Device mac{shared, Role::creates, 2, clock};
    // Set before the first update so the card's main is an iPhone; the second device, a Mac, does
    // not take main from another kind.
    phone.entry.kind = DeviceKind::iphone;
    phone.update();
    mac.update();
    EXPECT_FALSE(mac.keeper.isMainDevice());
    EXPECT_EQ(mac.keeper.mainDevice(), phone.entry);
    EXPECT_EQ(mac.keeper.removeDevice(mac.entry.pub), Change::none);
    // Removing the main device passes main to the remaining one, so asking for main afterwards is
    // no change.
    EXPECT_EQ(mac.keeper.removeDevice(phone.entry.pub), Change::cardChanged);
    EXPECT_EQ(mac.keeper.card()->devices, std::vector{mac.entry});
    EXPECT_TRUE(mac.keeper.isMainDevice());
    EXPECT_EQ(mac.keeper.makeThisDeviceMain(), Change::none);
}

TEST_F(PersonKeeperTest, PendingCardIsTakenOverAsSigned)
{
    Device phone{shared, Role::creates, 1, clock};
    phone.update();
    // Signs a changed copy with the next seq, 2, and stores nothing; the caller holds it until
    // withNaming takes it over.
    const auto resigned =
        phone.keeper.resignedCard(std::nullopt, [](PersonCard& card) { card.handle = QStringLiteral("kot"); });
    ASSERT_TRUE(resigned);
    EXPECT_EQ(resigned->first.seq, 2);
    EXPECT_EQ(phone.keeper.card()->seq, 1); // nothing stored yet

    EXPECT_EQ(phone.keeper.withNaming(resigned->second, false, [](OwnPerson& own) { own.listed = 2; }),
              Change::cardChanged);
    EXPECT_EQ(phone.keeper.ownSignedCard(), resigned->second);
    EXPECT_EQ(phone.keeper.own()->listed, 2);

    phone.keeper.setListedCard(resigned->second);
    PersonCard lower = *phone.keeper.card();
    lower.seq = 1;
    // Correctly signed, so the lower seq is the only reason to ignore it.
    phone.keeper.setListedCard(SignedPersonCard::sign(lower, *phone.keeper.identity()));
    EXPECT_EQ(phone.keeper.listedCard(*phone.keeper.identity())->seq, 2);
}

TEST_F(PersonKeeperTest, FindKeyList)
{
    Device phone{shared, Role::creates, 1, clock};
    const FindKey key{Base64Url::encode(QByteArray(32, 'f')), *UrlText::parse(u"https://relay.example"),
                      QString(22, u'B')};
    phone.keeper.storeFindKeys({key});
    EXPECT_EQ(phone.keeper.findKeys(), std::vector{key});
    const int writes = phone.local.writes;
    // Differs in the third field alone, which is enough to match nothing, so nothing is written.
    phone.keeper.forgetFindKey(FindKey{key.post, key.server, QString(22, u'C')});
    EXPECT_EQ(phone.local.writes, writes);
    // Forgetting the last key removes the entry instead of leaving an empty list.
    phone.keeper.forgetFindKey(key);
    EXPECT_FALSE(phone.local.store.load(QStringLiteral("osoba.find")));
}

} // namespace
} // namespace plivok
