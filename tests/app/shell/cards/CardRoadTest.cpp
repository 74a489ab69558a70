// Two owners' computers over one stand-in relay and its name directory, each with the Postbox and the
// card exchange as the program wires them.

#include "tests/app/shell/cards/CardDesk.h"

#include "kit/ownid/NameDirectoryError.h"
#include "kit/relay/RelayAPIError.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace plivok::test;

namespace {

using namespace Qt::StringLiterals;

// Both list each other as added, each with the other's card pinned to the other's person key.
bool contacts(CardDesk& a, CardDesk& b)
{
    const auto aSeen = b.entryFor(a);
    const auto bSeen = a.entryFor(b);
    return aSeen && bSeen && aSeen->state == Person::State::added && bSeen->state == Person::State::added && aSeen->pin
           && bSeen->pin && aSeen->pin->person == a.personKey() && bSeen->pin->person == b.personKey()
           && aSeen->card.canReceive() && bSeen->card.canReceive();
}

// Accepts the other desk's request once it arrives.
void acceptWhenAsked(CardDesk& desk, const CardDesk& asker)
{
    ASSERT_TRUE(waitFor([&] { return desk.entryFor(asker).has_value(); }, std::chrono::seconds{30}));
    const auto asking = *desk.entryFor(asker);
    if (asking.state == Person::State::asking)
        run(desk.core().accept(asking));
}

// Ania and Bartek, each the owner of one computer, with the road between them made.
class Contacts : public testing::Test {
protected:
    // Bartek pastes Ania's invitation link and she accepts his request. With `sharedList` Ania's identity,
    // and with it her people list, is in the store her devices share.
    void befriend(bool sharedList = false)
    {
        ania.becomeOwner(u"Ania"_s);
        if (sharedList) {
            ania.shareIdentity();
            ASSERT_TRUE(waitFor([&] { return ania.postbox->storeIsShared(); }));
        }
        bartek.becomeOwner(u"Bartek"_s);
        run(ania.core().prepareInvite());
        ASSERT_TRUE(ania.core().invite());
        ASSERT_FALSE(ania.core().inviteProblem());
        run(bartek.core().addPasted(ania.core().invite()->shareURL()));
        EXPECT_FALSE(bartek.core().message()) << bartek.core().message()->toStdString();
        acceptWhenAsked(ania, bartek);
        ASSERT_TRUE(waitFor([&] { return contacts(ania, bartek); }, std::chrono::seconds{30}));
        // The answers to the cards that made them contacts are out too.
        ASSERT_TRUE(waitFor([&] { return ania.core().busy().empty() && bartek.core().busy().empty(); }));
    }

    InProcessRelay relay;
    CardDesk ania{relay, "ania"};
    CardDesk bartek{relay, "bartek"};
};

} // namespace

TEST_F(Contacts, FromAPastedLinkToContactsThatShareFilesUntilOneRemovesTheOther)
{
    ASSERT_NO_FATAL_FAILURE(befriend());

    // The number both owners read out to each other is the same on both computers.
    const auto onAnia = ania.entryFor(bartek)->number(ania.personKey());
    const auto onBartek = bartek.entryFor(ania)->number(bartek.personKey());
    ASSERT_TRUE(onAnia && onBartek);
    EXPECT_EQ(*onAnia, *onBartek);
    EXPECT_EQ(onAnia->join(QString()).size(), 30);

    // Files go both ways to the cards each holds of the other.
    run(ania.sendFile(ania.entryFor(bartek)->card, u"dla-bartka.txt"_s), std::chrono::seconds{30});
    run(bartek.sendFile(bartek.entryFor(ania)->card, u"dla-ani.txt"_s), std::chrono::seconds{30});
    ASSERT_TRUE(waitFor([&] { return !ania.received.empty() && !bartek.received.empty(); }, std::chrono::seconds{30}));
    EXPECT_EQ(bartek.received.back().items.front().name, u"dla-bartka.txt"_s);
    EXPECT_EQ(ania.received.back().items.front().name, u"dla-ani.txt"_s);

    // Once Ania removes Bartek, the relay takes nothing more from him for her.
    const auto card = bartek.entryFor(ania)->card;
    ASSERT_TRUE(waitFor([&] { return !ania.core().busy().contains(bartek.devicePub()); }));
    run(ania.core().remove(*ania.entryFor(bartek)));
    EXPECT_FALSE(ania.entryFor(bartek));
    EXPECT_THROW(run(bartek.sendFile(card, u"jeszcze.txt"_s), std::chrono::seconds{30}), RelayAPIError);
    EXPECT_EQ(ania.received.size(), 1U);
}

TEST_F(Contacts, ACardThatRenewsAContactIsAnsweredWithTheOwnCard)
{
    ASSERT_NO_FATAL_FAILURE(befriend());

    int answers = 0;
    const auto watch = bartek.core().changed.listen([&](PeopleExchange::Field field) {
        if (field == PeopleExchange::Field::busy && bartek.core().busy().contains(ania.devicePub()))
            ++answers;
    });
    run(ania.postbox->sender()->send(*ania.core().invite(), ania.entryFor(bartek)->card), std::chrono::seconds{30});
    ASSERT_TRUE(waitFor([&] { return answers == 1 && bartek.core().busy().empty(); }, std::chrono::seconds{30}));
    EXPECT_TRUE(contacts(ania, bartek));
}

TEST_F(Contacts, AContactRemovedOnAnotherOwnDeviceLosesItsPostsHere)
{
    ASSERT_NO_FATAL_FAILURE(befriend(true));

    // Another of Ania's devices removed Bartek: his item in the store they share is a tombstone now.
    const auto item = PeopleStore::itemKey(bartek.personKey());
    ASSERT_TRUE(ania.shared.read(item));
    const PeopleStore::Entry removed{
        std::nullopt, std::chrono::duration_cast<std::chrono::seconds>(ania.clock.now().time_since_epoch()).count()};
    ania.shared.write(Json::encode(removed, PeopleStore::itemOptions()), item);
    ania.postbox->reloadPeople();
    EXPECT_TRUE(waitFor([&] { return !ania.entryFor(bartek); }));

    const auto card = bartek.entryFor(ania)->card;
    ASSERT_TRUE(waitFor(
        [&] {
            try {
                (void)run(bartek.sendFile(card, u"po-usunieciu.txt"_s), std::chrono::seconds{30});
                return false;
            } catch (const RelayAPIError&) {
                return true;
            }
        },
        std::chrono::seconds{30}));
}

TEST_F(Contacts, ARemovalTheRelayDidNotHearIsMadeAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(befriend());
    const auto card = bartek.entryFor(ania)->card;
    ASSERT_TRUE(waitFor([&] { return !ania.core().busy().contains(bartek.devicePub()); }));

    relay.relay.faults().failNext("/api/poster", 100);
    run(ania.core().remove(*ania.entryFor(bartek)));
    relay.relay.faults().clear();
    EXPECT_FALSE(ania.entryFor(bartek));
    EXPECT_TRUE(ania.secrets.load(u"people.pending"_s));
    // Nothing reached the relay: it still takes Bartek's parcels for Ania.
    run(bartek.sendFile(card, u"jeszcze.txt"_s), std::chrono::seconds{30});

    ania.restart();
    ASSERT_TRUE(waitFor([&] { return !ania.secrets.load(u"people.pending"_s); }, std::chrono::seconds{30}));
    EXPECT_THROW(run(bartek.sendFile(card, u"po-restarcie.txt"_s), std::chrono::seconds{30}), RelayAPIError);
}

TEST(CardRoad, ACardThatCannotBeSentPutsTheListBackAndTakesItsPostOffTheRelay)
{
    InProcessRelay relay;
    CardDesk ania{relay, "ania"};
    CardDesk bartek{relay, "bartek"};
    ania.becomeOwner(u"Ania"_s);
    bartek.becomeOwner(u"Bartek"_s);
    run(ania.core().prepareInvite());
    ASSERT_TRUE(ania.core().invite());
    const People before = bartek.people();

    // The post Bartek's list gives Ania while his card is on its way to her.
    const QString box = *bartek.postbox->deviceCard()->box;
    std::optional<QString> post;
    const auto watch = bartek.core().changed.listen([&](PeopleExchange::Field) {
        if (const auto entry = bartek.entryFor(ania))
            if (const auto grant = entry->currentGrant(box))
                post = grant->post;
    });
    relay.relay.faults().failNext("/api/parcel", 100, 500);
    run(bartek.core().addPasted(ania.core().invite()->shareURL()), std::chrono::seconds{30});
    relay.relay.faults().clear();

    EXPECT_EQ(bartek.core().message(), u"Nie udało się wysłać wizytówki."_s);
    EXPECT_EQ(bartek.people(), before);
    EXPECT_TRUE(bartek.core().busy().empty());
    EXPECT_FALSE(bartek.secrets.load(u"people.pending"_s));
    ASSERT_TRUE(post);
    EXPECT_THROW(run(ania.sendFile(bartek.postbox->deviceCard()->withPost(post, std::nullopt), u"x.txt"_s),
                     std::chrono::seconds{30}),
                 RelayAPIError);
}

TEST(CardRoad, AnAtNameFindsTheOwnersComputerAndTheFinderIsAnswered)
{
    InProcessRelay relay;
    CardDesk ania{relay, "ania"};
    CardDesk bartek{relay, "bartek"};
    ania.becomeOwner(u"Ania"_s, u"ania"_s);
    bartek.becomeOwner(u"Bartek"_s, u"bartek"_s);

    // The directory knows where to find Bartek once his computer published its post for finders.
    NameDirectory directory{relay.url(), ania.http};
    std::optional<DeviceCard> found;
    ASSERT_TRUE(waitFor(
        [&] {
            try {
                found = run(directory.lookUp(u"bartek"_s, ania.postbox->trustedNameKeys(), ania.clock.now())).card;
            } catch (const NameDirectoryError&) {
            }
            return found.has_value();
        },
        std::chrono::seconds{30}));
    EXPECT_EQ(found->pub, bartek.postbox->deviceCard()->pub);

    const auto added = run(ania.core().addFound(*found, std::nullopt));
    EXPECT_EQ(added.which, AddResult::Case::done) << added.text.toStdString();
    acceptWhenAsked(bartek, ania);
    ASSERT_TRUE(waitFor([&] { return contacts(ania, bartek); }, std::chrono::seconds{30}));
    EXPECT_EQ(ania.entryFor(bartek)->pin->handle, u"bartek"_s);
    EXPECT_EQ(bartek.entryFor(ania)->pin->handle, u"ania"_s);
}

TEST(CardRoad, ANameProofThatDoesNotHoldGivesNoAtName)
{
    InProcessRelay relay;
    CardDesk bartek{relay, "bartek"};
    // This computer trusts another name server than the one that vouched for Bartek's @name.
    const QString stranger = u"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8"_s;
    CardDesk cezary{relay, "cezary", stranger};
    bartek.becomeOwner(u"Bartek"_s, u"bartek"_s);
    cezary.becomeOwner(u"Cezary"_s);

    NameDirectory directory{relay.url(), cezary.http};
    EXPECT_THROW(run(directory.lookUp(u"bartek"_s, cezary.postbox->trustedNameKeys(), cezary.clock.now())),
                 NameDirectoryError);

    run(bartek.core().prepareInvite());
    ASSERT_TRUE(bartek.core().invite());
    const auto added = run(cezary.core().addCard(*bartek.core().invite()));
    EXPECT_EQ(added.which, AddResult::Case::done) << added.text.toStdString();
    const auto listed = cezary.entryFor(bartek);
    ASSERT_TRUE(listed && listed->pin);
    EXPECT_EQ(listed->pin->person, bartek.personKey()); // the person is proven, the @name is not
    EXPECT_FALSE(listed->pin->handle);
}
