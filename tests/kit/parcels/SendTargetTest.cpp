/*
 * Checks whom a parcel can be sent to, by which route, and how an incoming sender's key is judged.
 * Small builders make keys, cards, people and agents from one fill byte, so equal bytes mean the
 * same key. SendTargets turns those lists into targets, and SendTarget and MacRoute pick routes
 * from them. SenderBook goes the other way: it is built from own devices, people and agents, then
 * asked about raw key bytes, and is saved and loaded as a file.
 */
#include "kit/parcels/SendTarget.h"
#include "kit/parcels/SenderBook.h"

#include "kit/identity/DeviceIdentity.h"
#include "kit/parcels/NotifyShared.h"
#include "kit/people/People.h"
#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace plivok {
namespace {

const UrlText server = *UrlText::parse(u"https://relay.example");

Key32 key(std::uint8_t fill)
{
    Key32 k{};
    k.fill(fill);
    return k;
}

// An unreachable card still has a server and a box and lacks only the post, so tests that use it
// show that a mailbox without a post is not enough to send to.
DeviceCard cardOf(std::uint8_t fill, DeviceKind kind = DeviceKind::iphone, bool reachable = true)
{
    if (!reachable)
        return DeviceCard{key(fill), kind, u"Bez poczty", server, QString("box")};
    return DeviceCard{key(fill), kind, u"Urządzenie", server, QString("box"), QString("post")};
}

// The person starts with no pin and no warning; tests add those by hand to see which one shuts the
// person out.
Person person(std::uint8_t fill, Person::State state = Person::State::added)
{
    Person made;
    made.card = cardOf(fill);
    made.state = state;
    return made;
}

AgentEntry agent(std::uint8_t fill, QString name, bool removed = false)
{
    return AgentEntry{"a",
                      std::move(name),
                      key(fill),
                      server,
                      "box",
                      "read",
                      "post",
                      "seed",
                      "by",
                      UnixTime{1},
                      removed ? std::optional{UnixTime{2}} : std::nullopt};
}

TEST(SendTargets, PeopleOnlyWhenAddedUnwarnedAndSettled)
{
    // Of the six people two remain. Asking and waiting are the wrong state, person 3 has a pending
    // key in the pin, and person 4 carries a warning. A pin by itself does no harm, which person 5
    // shows.
    Person pending = person(3);
    pending.pin = Pin::fresh(key(30));
    pending.pin->pendingKey = key(31);
    Person warned = person(4);
    warned.warning = Person::Warning::lookalike("Ala");
    Person pinned = person(5);
    pinned.pin = Pin::fresh(key(50));
    const std::vector<Person> list{
        person(1), person(2, Person::State::asking), person(6, Person::State::waiting), pending, warned, pinned};
    const auto targets = SendTargets::people(list);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].id, list[0].card.id);
    EXPECT_TRUE(targets[0].isPerson);
    EXPECT_EQ(targets[0].routes, std::vector<DeviceCard>{list[0].card});
    EXPECT_EQ(targets[1].id, DeviceIdentity::shortID(bytesOf(key(50)))) << "a pinned person goes by the person key";
    EXPECT_EQ(targets[1].id.size(), 11);
}

TEST(SendTargets, AgentsAndOwnDevices)
{
    // The empty name is replaced by "Agent" in the target's card, and the second agent drops out
    // because it has a removal time.
    const std::vector<AgentEntry> agents{agent(1, ""), agent(2, "Gone", true)};
    const auto agentTargets = SendTargets::agents(agents);
    ASSERT_EQ(agentTargets.size(), 1u);
    EXPECT_EQ(agentTargets[0].card.name, "Agent");
    EXPECT_EQ(agentTargets[0].card.kind, DeviceKind::agent);
    EXPECT_TRUE(agentTargets[0].isAgent);
    EXPECT_EQ(agentTargets[0].id, DeviceIdentity::shortID(bytesOf(key(1))));
    EXPECT_TRUE(agentTargets[0].routes.empty());

    // Four cards hold three keys, since key 1 comes twice. Leaving out no key gives 3 targets,
    // leaving out key 3 gives 2, and leaving out the Mac with key 2 also gives 2.
    const std::vector<DeviceCard> cards{cardOf(1), cardOf(2, DeviceKind::mac), cardOf(1, DeviceKind::ipad), cardOf(3)};
    EXPECT_EQ(SendTargets::own(cards, std::nullopt).size(), 3u);
    const auto mine = SendTargets::own(cards, key(3));
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].card.kind, DeviceKind::iphone) << "the first of two cards with one key";
    EXPECT_EQ(SendTargets::ownWithoutMacs(cards, std::nullopt).size(), 2u);
    EXPECT_EQ(SendTargets::firstMac(cards)->pub, key(2));
    EXPECT_FALSE(SendTargets::firstMac(std::vector<DeviceCard>{cardOf(1)}));

    std::vector<SendTarget> targets{SendTarget{cardOf(9), false, false, QString()}};
    EXPECT_FALSE(SendTargets::find(std::nullopt, targets)) << "an absent id finds nothing, not even an empty one";
    EXPECT_TRUE(SendTargets::find(QString(), targets));
}

TEST(SendTarget, FallbacksAndTheRouteToTheMac)
{
    const SendTarget one{cardOf(1), true, false, std::nullopt, {cardOf(1)}};
    EXPECT_TRUE(one.fallbacks().empty());
    // The first route is the main one and the fallbacks are what follows it in the same order, so
    // routes 1, 2, 3 give 2, 3 and a single route gives none.
    const SendTarget three{cardOf(1), true, false, std::nullopt, {cardOf(1), cardOf(2), cardOf(3)}};
    EXPECT_EQ(three.fallbacks(), (std::vector<DeviceCard>{cardOf(2), cardOf(3)}));
    // The local route needs no card. Without it the Mac's card must be reachable, and only the
    // relay route carries the card along.
    EXPECT_EQ(MacRoute::choose(true, std::nullopt).which, MacRoute::Case::local);
    EXPECT_EQ(MacRoute::choose(false, cardOf(1, DeviceKind::mac, false)).which, MacRoute::Case::none);
    EXPECT_EQ(MacRoute::choose(false, cardOf(1, DeviceKind::mac)),
              (MacRoute{MacRoute::Case::relay, cardOf(1, DeviceKind::mac)}));
}

TEST(SenderBook, RecordsWhoIsTrustedAndWhoIsHeld)
{
    People people;
    Person ala = person(7);
    ala.pin = Pin::fresh(key(70));
    // Card 8 waits in Ala's pin and is not accepted yet, so its key must come out as held, neither
    // known nor unknown.
    ala.pin->pendingCards.push_back(cardOf(8));
    people.list = {ala, person(9, Person::State::asking)};
    // Key 7 belongs both to an own device and to Ala, which makes the order of precedence visible
    // in the origin.
    const std::vector<DeviceCard> own{cardOf(1, DeviceKind::ipad), cardOf(7)};
    const std::vector<AgentEntry> agents{agent(2, "Robo")};
    const SenderBook book{own, people, agents, WallTime{}};

    // The bytes get a QByteArray of their own because the temporary key is gone after this
    // statement, while the next two checks still use them.
    const QByteArray ownKey = bytesOf(key(1)).toByteArray();
    EXPECT_EQ(book.trust(ownKey), SenderTrust::known);
    EXPECT_EQ(book.origin(ownKey), ParcelFrom::device(DeviceKind::ipad));
    EXPECT_EQ(book.origin(bytesOf(key(7))), ParcelFrom::device(DeviceKind::iphone)) << "own devices come first";
    EXPECT_EQ(book.trust(bytesOf(key(2))), SenderTrust::agent);
    EXPECT_EQ(book.origin(bytesOf(key(2))), ParcelFrom::agent("Robo"));
    EXPECT_EQ(book.trust(bytesOf(key(8))), SenderTrust::held);
    EXPECT_EQ(book.trust(bytesOf(key(9))), SenderTrust::unknown);
    EXPECT_FALSE(book.origin(bytesOf(key(9))));
    // Origins are keyed by padded base64. A key of 32 bytes makes ten full groups, or 40
    // characters, and its last two bytes make three more and one "=", 44 in all.
    EXPECT_EQ(book.origins.begin()->first.size(), 44);
    EXPECT_TRUE(book.origins.begin()->first.endsWith(u'='));
}

TEST(SenderBook, SavesAndLoadsAlike)
{
    const auto folder = test::freshFolder();
    // The test does not create the "not-yet" folder itself, so saving has to work on a first run
    // too.
    const auto file = NotifyShared::sendersFile(folder / "not-yet");
    SenderBook book;
    book.origins.insert({QString(bytesOf(key(1)).toByteArray().toBase64()), ParcelFrom::person("Ala")});
    book.held.insert(QString(bytesOf(key(2)).toByteArray().toBase64()));
    book.save(file);
    EXPECT_EQ(SenderBook::load(file), book);

    // The QFile closes when the lambda returns, which flushes the bytes before the next load reads
    // them.
    const auto write = [&](const QByteArray& bytes) {
        QFile out{QString::fromStdString(file.string())};
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    // A missing "held" is read as an empty set, but a missing "origins" makes the whole book fail
    // to load.
    write(R"({"origins":{"a":{"link":{}}}})");
    ASSERT_TRUE(SenderBook::load(file));
    EXPECT_TRUE(SenderBook::load(file)->held.empty());
    write(R"({"held":[]})");
    EXPECT_FALSE(SenderBook::load(file));
    write("not json");
    EXPECT_FALSE(SenderBook::load(file));
    EXPECT_FALSE(SenderBook::load(folder / "none.json"));
}

} // namespace
} // namespace plivok
