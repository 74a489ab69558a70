/*
 * Tests which targets an Outbox offers, holds back and labels, how it words a shipment's state,
 * and what it reads from a Postbox through PostboxOutbox. The first three tests put an Outbox over
 * a TestPostbox whose contacts, devices, key and progress are plain fields; changing them after
 * the Outbox is built must change its next answer. The last test starts a real Postbox against an
 * in-process relay and compares the adapter's answers at three stages: before the start, once the
 * key store is ready, and once a saved account is receiving.
 */
#include "app/hub/Postbox.h"
#include "app/send/Outbox.h"
#include "app/send/PostboxOutbox.h"

#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/app/send/SendFixtures.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

// Dereferenced without a check because the literal is a valid address. It is set up with the other
// namespace-scope objects, and cardOf reads it from test bodies.
const UrlText server = *UrlText::parse(u"https://relay.example");

// The key is the fill byte repeated, so cards with the same fill share a key whatever their names
// are. The tests lean on this: cardOf(1, u"Telefon") and cardOf(1, u"Telefon jeszcze raz") count
// as one device.
DeviceCard cardOf(std::uint8_t fill, QStringView name)
{
    Key32 key{};
    key.fill(fill);
    return DeviceCard{key, DeviceKind::iphone, name, server, QString("box"), QString("post")};
}

// Takes the card by value, so a card used in several rows, such as alaListed, is left whole for
// the next one.
Person contact(DeviceCard card, Person::State state)
{
    Person person;
    person.card = std::move(card);
    person.state = state;
    return person;
}

TEST(OutboxTargets, APersonWhoHasNotAgreedYetIsHeldBack)
{
    // The contact's own card and the one the target carries differ only in their name: the label tells
    // which of them it came from.
    const DeviceCard ala = cardOf(1, u"Ala na karcie");
    const DeviceCard alaListed = cardOf(1, u"Ala z listy");
    // The first flag is what sets a person apart from an own device here: with it false, as in
    // ownPhone, even a contact with the same key neither holds the target back nor gives it a
    // label.
    const SendTarget alaTarget{ala, true, false};
    const SendTarget ownPhone{cardOf(2, u"Telefon"), false, false};
    const struct {
        const char* what;
        std::vector<Person> contacts;
        SendTarget target;
        // Expected from isWaiting, and it also decides the rest of the row: a waiting target must
        // leave no shipment and keep the draft.
        bool waiting;
        std::optional<QString> label;
    } cases[] = {
        {"an own device is never a person",
         {contact(cardOf(2, u"Telefon"), Person::State::asking)},
         ownPhone,
         false,
         std::nullopt},
        {"a contact who has not agreed yet",
         {contact(alaListed, Person::State::asking)},
         alaTarget,
         true,
         "Ala z listy"},
        {"a contact who waits for the owner",
         {contact(alaListed, Person::State::waiting)},
         alaTarget,
         true,
         "Ala z listy"},
        {"an added contact", {contact(alaListed, Person::State::added)}, alaTarget, false, "Ala z listy"},
        {"nobody on the list matches",
         {contact(cardOf(3, u"Ktoś"), Person::State::added)},
         alaTarget,
         false,
         "Ala na karcie"},
        {"an empty list", {}, alaTarget, false, "Ala na karcie"},
    };
    for (const auto& row : cases) {
        const fs::path root = test::freshFolder();
        ManualClock clock;
        test::TestPostbox postbox;
        postbox.contacts = row.contacts;
        Outbox outbox{{postbox, clock, root / "work"}};
        EXPECT_EQ(outbox.isWaiting(row.target), row.waiting) << row.what;
        const auto label = outbox.personLabel(row.target);
        // Only the title is compared; a target without a person label turns into nullopt on both
        // sides.
        EXPECT_EQ(label ? std::optional{label->title} : std::nullopt, row.label) << row.what;

        // Held back: no shipment, and the draft stays for later.
        QMimeData data;
        // One piece of text makes one draft item, so the draft counts 1 when the send is held back
        // and 0 when the item has left with a shipment.
        data.setData("text/plain", "cześć");
        ASSERT_TRUE(outbox.take(Pasteboard::of(data)));
        outbox.send(row.target);
        EXPECT_EQ(outbox.shipments().empty(), row.waiting) << row.what;
        EXPECT_EQ(outbox.draft().size(), row.waiting ? 1u : 0u) << row.what;
        if (row.waiting)
            continue;
        // The relay side has no sender here: the shipment fails at once, and a retry starts another,
        // unless the person stopped agreeing meanwhile.
        ASSERT_EQ(outbox.shipments().size(), 1u) << row.what;
        // A copy, so that the id and phase stay as they were before the retry below, whatever it
        // does to the list.
        const Shipment failed = outbox.shipments().front();
        EXPECT_EQ(failed.phase, Shipment::Phase::failed()) << row.what;
        // Of the rows that get this far, only the added contact has the listed label. That also
        // makes front() valid below, which it would not be for the empty list.
        if (row.label == "Ala z listy") {
            postbox.contacts.front().state = Person::State::asking;
            outbox.retry(failed);
            EXPECT_EQ(outbox.shipments().front().id, failed.id) << row.what;
        }
    }
}

TEST(OutboxTargets, OwnDevicesOnceAndNeverThisComputer)
{
    const fs::path root = test::freshFolder();
    ManualClock clock;
    test::TestPostbox postbox;
    const DeviceCard phone = cardOf(1, u"Telefon");
    const DeviceCard tablet = cardOf(2, u"Tablet");
    const DeviceCard me = cardOf(3, u"Ten komputer");
    // Key 1 comes twice and key 3 is this computer. The first card of a key wins, so "Telefon
    // jeszcze raz" drops out, and the rest keep their order.
    postbox.devices = {phone, me, cardOf(1, u"Telefon jeszcze raz"), tablet};
    Outbox outbox{{postbox, clock, root / "work"}};
    // Asks the outbox anew at each call, so the second comparison sees the key that is set after
    // the first.
    const auto names = [&] {
        QStringList out;
        for (const auto& target : outbox.ownTargets())
            out << target.card.name;
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"Telefon", "Ten komputer", "Tablet"})) << "no key loaded: nothing left out";
    postbox.key = me.pub;
    EXPECT_EQ(names(), (QStringList{"Telefon", "Tablet"}));
}

TEST(Shipments, TheStatusFollowsThePhaseAndTheUpload)
{
    const fs::path root = test::freshFolder();
    ManualClock clock;
    test::TestPostbox postbox;
    Outbox outbox{{postbox, clock, root / "work"}};
    // The second field, "share", is the name under which the loop stores the upload's progress;
    // the shipment reaches that progress through its parcel.
    const SentParcel parcel{"delivery", "share", "upload", server, "phone", "title", 1, UnixTime{1}, std::nullopt};
    using Case = Shipment::Phase::Case;
    // The percentage is cut, not rounded: 0.427 reads 42% and 0.999 reads 99%. At 1.0 the text
    // moves on to "W drodze" although the phase is still sending. A reason given to failed() does
    // not show up in this text.
    const struct {
        Shipment::Phase phase;
        std::optional<double> progress;
        bool hasParcel;
        QString text;
    } cases[] = {
        {Shipment::Phase::of(Case::encrypting), std::nullopt, false, "Szyfruję…"},
        {Shipment::Phase::of(Case::sending), std::nullopt, false, "Wysyłam 0%"},
        {Shipment::Phase::of(Case::sending), std::nullopt, true, "Wysyłam 0%"},
        {Shipment::Phase::of(Case::sending), 0.427, true, "Wysyłam 42%"},
        {Shipment::Phase::of(Case::sending), 0.999, true, "Wysyłam 99%"},
        {Shipment::Phase::of(Case::sending), 1.0, true, "W drodze"},
        {Shipment::Phase::of(Case::onTheWay), std::nullopt, true, "W drodze"},
        {Shipment::Phase::of(Case::received), std::nullopt, true, "Odebrano"},
        {Shipment::Phase::failed(), std::nullopt, true, "Nie doszło"},
        {Shipment::Phase::failed(QStringLiteral("Brak internetu.")), std::nullopt, false, "Nie doszło"},
    };
    for (const auto& row : cases) {
        // The postbox is shared by the rows, so progress left from an earlier one would otherwise
        // leak into the next.
        postbox.progress.clear();
        if (row.progress)
            postbox.progress["share"] = *row.progress;
        Shipment shipment{QUuid::createUuid(),
                          {},
                          SendTarget{cardOf(1, u"Telefon"), false, false},
                          row.hasParcel ? std::optional{parcel} : std::nullopt,
                          row.phase};
        EXPECT_EQ(outbox.phaseText(shipment), row.text) << row.text.toStdString();
    }
}

/// The Outbox's view of a real Postbox over the stand-in relay.
TEST(PostboxOutbox, ReadsTheRelaySideAsItStands)
{
    // Declared first and so destroyed last: the relay is still there while the postbox that talks
    // to it is torn down.
    test::InProcessRelay relay;
    const fs::path root = test::freshFolder("postbox");
    Settings settings{root / "settings.json"};
    MemorySecretStore secrets;
    MemorySharedStore shared;
    ManualClock clock;
    CurlHttpClient curl{clock};
    Postbox postbox{{settings, secrets, shared, curl, clock, root / "data", root / "cache", "Biurko"}};
    const DeviceCard phone = cardOf(1, u"Telefon");
    std::vector<std::pair<QString, QString>> gone;
    // ownCards is answered by the first callable and noteAgentGone ends in the second, which keeps
    // the id and box and ignores the time. Both capture by reference, so phone and gone have to be
    // declared before the outbox.
    PostboxOutbox outbox{postbox, [&] { return std::vector<DeviceCard>{phone}; },
                         [&](const QString& id, const QString& box, WallTime) { gone.emplace_back(id, box); }};

    EXPECT_FALSE(outbox.sender()) << "nothing before the relay side starts";
    EXPECT_FALSE(outbox.box());
    EXPECT_FALSE(outbox.ownKey());

    postbox.start();
    // The identity is read only after this wait. The assertions stop the test here because
    // identity() is dereferenced next.
    ASSERT_TRUE(test::waitFor([&] { return postbox.keychainReady(); }));
    ASSERT_TRUE(postbox.identity());
    EXPECT_EQ(outbox.ownKey(), postbox.identity()->publicKey());
    EXPECT_EQ(outbox.sender(), postbox.sender());
    EXPECT_TRUE(outbox.sender());
    EXPECT_FALSE(outbox.box()) << "no mailbox without an account";

    EXPECT_FALSE(test::run(postbox.saveAccount(relay.account())).error);
    ASSERT_TRUE(test::waitFor([&] { return postbox.receiving(); }));
    ASSERT_TRUE(postbox.keys());
    EXPECT_EQ(outbox.box(), postbox.keys()->box);
    ASSERT_TRUE(outbox.activeAccount());
    EXPECT_EQ(outbox.activeAccount()->token, postbox.activeAccount()->token);

    QString failed;
    // The hook set on the outbox has to arrive as the postbox's own onUploadFailure; calling that
    // directly stands for a failed upload without any transfer.
    outbox.setUploadFailureHook([&](const QString& share) { failed = share; });
    ASSERT_TRUE(postbox.onUploadFailure);
    postbox.onUploadFailure("udział");
    EXPECT_EQ(failed, "udział");

    EXPECT_EQ(outbox.ownCards(), std::vector<DeviceCard>{phone});
    EXPECT_TRUE(outbox.people().empty());
    EXPECT_TRUE(outbox.agents().empty());
    EXPECT_FALSE(outbox.agentGone("agent"));
    outbox.noteAgentGone("agent", "skrzynka", clock.now());
    EXPECT_EQ(gone, (std::vector<std::pair<QString, QString>>{{"agent", "skrzynka"}}));
}

} // namespace
} // namespace plivok
