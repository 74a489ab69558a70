/*
 * Checks the operations around a listed person: receiving, accepting, dismissing, removing,
 * trimming, routing and granting seeds, along with SenderLookup, which rates and names a sender by
 * device key. Entries are found by id or index, and several may share an id, so the tests pin down
 * which one an operation takes. Seeds and boxes together yield the posts that parcels go to. Cases
 * where nothing fits expect an empty result and, where compared, an unchanged list.
 */
#include "Cards.h"

#include "kit/identity/ContactSeed.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/SafetyNumber.h"
#include "kit/people/SenderLookup.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;
using Case = CardOutcome::Case;

TEST(Operations, CardsThatCameByHandleMustProveOne)
{
    const Someone ola;
    // Stands for a list of rejections that is empty, so a refusal below cannot come from there.
    const auto never = [](const Key32&) { return false; };
    const DeviceCard cases[] = {device(1, u"Ola"_s, 'A'), ola.shortProof(device(2, u"Ola"_s, 'A'))};
    for (const DeviceCard& card : cases) {
        People people;
        // Both cards are turned away, with or without a person proof, since neither proves a
        // handle. By the other route the same cards may ask.
        EXPECT_EQ(people.received(card, u"find"_s, now, keys(), never).which, Case::ignored);
        EXPECT_TRUE(people.list.empty());
        EXPECT_EQ(people.received(card, u"other"_s, now, keys(), never).which, Case::asking);
    }
    People people;
    EXPECT_EQ(people.received(ola.shortProof(device(3, u"Ola"_s, 'A'), u"ola"_s), u"find"_s, now, keys(), never).which,
              Case::asking);
}

TEST(Operations, AcceptDismissAndRemoveTakeTheFirstFitting)
{
    const Someone ola;
    // Both entries are pinned to the same person and so share one id, though they differ in state
    // and box.
    People people{{entry(device(1, u"Ola"_s, 'A'), Person::State::added, pinFor(ola)),
                   entry(device(2, u"Ola"_s, 'B'), Person::State::asking, pinFor(ola))}};
    people.list[1].warning = Person::Warning::lookalike(u"x"_s);
    const QString id = people.list[0].id();
    // accept passes over the added entry and takes the asking one behind it, clearing its warning
    // and stamping it with the given time.
    const auto grant = people.accept(id, box('Z'), at(nowSeconds + 9));
    ASSERT_TRUE(grant);
    EXPECT_EQ(people.list[1].state, Person::State::added);
    EXPECT_FALSE(people.list[1].warning);
    EXPECT_EQ(people.list[1].since, UnixTime{double(nowSeconds + 9)});
    EXPECT_EQ(grant->post, ContactSeed::post(*grant->seed, box('Z')));
    // No asking entry is left under this id.
    EXPECT_FALSE(people.accept(id, box('Z'), now));

    people.list[0].myPost = post(60);
    people.list[0].warning = Person::Warning::lookalike(u"x"_s);
    Person expected = people.list[0];
    expected.warning.reset();
    people.dismissWarning(id);
    EXPECT_EQ(people.list[0], expected);
    // remove takes the first entry with the id and hands back its post; the second entry, with box
    // B, stays.
    EXPECT_EQ(people.remove(id), post(60));
    ASSERT_EQ(people.list.size(), 1u);
    EXPECT_EQ(people.list[0].card.box, box('B'));
    EXPECT_FALSE(people.remove(u"nikt"_s));
}

TEST(Operations, TheOwnersOwnCardsAreNoContacts)
{
    const Someone me;
    const DeviceCard mine = device(1, u"Mój"_s, 'A');
    const DeviceCard mute = device(2, u"Cichy"_s);
    const std::vector<DeviceCard> own{device(3, u"Tablet"_s, 'B')};
    // A card is the owner's own by this device's key, by another own device or by the person key
    // alone: device 4 is in no list. A card without a box cannot receive.
    const std::tuple<DeviceCard, std::optional<PersonCardProblem>> cases[] = {
        {mine, PersonCardProblem::mine},
        {own[0], PersonCardProblem::mine},
        {me.shortProof(device(4, u"Inny"_s, 'C')), PersonCardProblem::mine},
        {mute, PersonCardProblem::cannotReceive},
        {device(5, u"Ola"_s, 'C'), std::nullopt},
    };
    for (const auto& [card, expected] : cases)
        EXPECT_EQ(People::problem(card, mine.pub, me.key(), own, now), expected) << card.name.toStdString();
    EXPECT_EQ(People::problem(mute, std::nullopt, std::nullopt, {}, now), PersonCardProblem::cannotReceive);
    // This card fits both problems, being the owner's and having no box; ownership is reported
    // first.
    EXPECT_EQ(People::problem(device(1, u"x"_s), filled(1), std::nullopt, {}, now), PersonCardProblem::mine);
}

TEST(Operations, OnlyTheTenNewestAskingStay)
{
    People people;
    for (std::uint8_t i = 0; i < 11; ++i) {
        people.list.push_back(entry(device(std::uint8_t(i + 1), u"x"_s), Person::State::asking));
        // The sixth entry gets the lowest time, so age and list position disagree and the test can
        // tell which of them decides.
        people.list.back().since = UnixTime{double(i == 5 ? 1 : 100 + i)};
    }
    // An added entry older than all the others must not be dropped or counted. Inserted at the
    // front, it shifts the oldest asking entry from index 5 to 6.
    people.list.insert(people.list.begin(), entry(device(50, u"y"_s), Person::State::added));
    people.list.front().since = UnixTime{0};
    People untouched = people;
    untouched.list.erase(untouched.list.begin() + 6);
    people.trimAsking(10);
    EXPECT_EQ(people, untouched);
    people.trimAsking(10);
    EXPECT_EQ(people, untouched);
    // A negative limit works like zero: all asking entries go and the added one stays.
    people.trimAsking(-3);
    EXPECT_EQ(people.list.size(), 1u);

    People tied{{entry(device(1, u"a"_s), Person::State::asking), entry(device(2, u"b"_s), Person::State::asking)}};
    // On equal times the earlier entry in the list goes.
    tied.trimAsking(1);
    ASSERT_EQ(tied.list.size(), 1u);
    EXPECT_EQ(tied.list[0].card.name, u"b"_s);
}

TEST(Operations, SendersAreTrustedAndNamedInOrder)
{
    const Someone ola;
    const std::vector<DeviceCard> own{device(1, u"Mac"_s)};
    AgentEntry agent;
    agent.pub = filled(2);
    agent.name = u"Agent"_s;
    AgentEntry gone = agent;
    gone.pub = filled(3);
    gone.removed = UnixTime{5};
    // The removed agent comes first, so the lookup must skip it rather than stop there.
    const std::vector<AgentEntry> agents{gone, agent};

    People people;
    people.list.push_back(entry(device(1, u"Też mój"_s), Person::State::added));
    people.list.push_back(entry(device(4, u"Ola"_s), Person::State::added, pinFor(ola)));
    people.list.back().pin->handle = u"ola"_s;
    people.list.push_back(entry(device(5, u"Ewa"_s), Person::State::added));
    people.list.back().warning = Person::Warning::lookalike(u"x"_s);
    people.list.push_back(entry(device(6, u"Jan"_s), Person::State::asking));
    people.list.push_back(entry(device(7, u"Zmiana"_s), Person::State::waiting, pinFor(Someone{})));
    people.list.back().pin->pendingKey = filled(70);
    people.list.back().pin->pendingCards = {device(8, u"Nowy"_s)};

    // Key 1 is both an own device and a contact, and own devices win. A removed agent is unknown.
    // A warned contact loses its trust but keeps its name, while an asking one has neither. With a
    // key change pending, the contact's device is held and named; a device known just from a held
    // card is held without a name.
    const std::tuple<std::uint8_t, SenderTrust, std::optional<ParcelFrom>> cases[] = {
        {1, SenderTrust::known, ParcelFrom::device(DeviceKind::iphone)},
        {2, SenderTrust::agent, ParcelFrom::agent(u"Agent"_s)},
        {3, SenderTrust::unknown, std::nullopt},
        {4, SenderTrust::known, ParcelFrom::person(u"@ola"_s)},
        {5, SenderTrust::unknown, ParcelFrom::person(u"Ewa"_s)},
        {6, SenderTrust::unknown, std::nullopt},
        {7, SenderTrust::held, ParcelFrom::person(u"Zmiana"_s)},
        {8, SenderTrust::held, std::nullopt},
        {9, SenderTrust::unknown, std::nullopt},
    };
    for (const auto& [key, trust, from] : cases) {
        EXPECT_EQ(SenderLookup::trust(filled(key), own, people, agents), trust) << int(key);
        EXPECT_EQ(SenderLookup::from(filled(key), own, people, agents, now), from) << int(key);
    }
    EXPECT_FALSE(people.person(ola.key())) << "a person key is no device key";
}

TEST(Operations, RoutesGoToTheDevicesOfTheVerifiedCard)
{
    const Someone ola;
    const DeviceCard phone = device(1, u"Telefon"_s, 'A');
    const DeviceCard tablet = device(2, u"Tablet"_s, 'B');
    const DeviceCard mute = device(3, u"Cichy"_s);
    Person person = entry(phone, Person::State::added, pinFor(ola));
    // The signed card makes the tablet the main device, although the stored card is the phone's.
    person.pin->signedCard = ola.signedCard(tablet, 1, u"Ola"_s, {mute, phone});
    person.pin->theirSeed = ContactSeed::newSeed();

    const std::vector<DeviceCard> routes = person.routes();
    // Of the three devices the mute one is left out, as it has no box to send to.
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].pub, tablet.pub) << "the main device comes first";
    EXPECT_EQ(routes[0].id, DeviceIdentity::shortID(bytesOf(tablet.pub)));
    // No post was given for the tablet's box, so one is derived from the contact's seed and that
    // box.
    EXPECT_EQ(routes[0].post, ContactSeed::post(*person.pin->theirSeed, box('B')));
    // Routes carry the contact's name, not that of the single device.
    EXPECT_EQ(routes[0].name, phone.name);
    EXPECT_EQ(routes[1].pub, phone.pub);
    // A post given for a box takes precedence over the one derived from the seed.
    person.posts = {{box('A'), post(77)}};
    EXPECT_EQ(person.routes()[1].post, post(77));
    person.pin->theirSeed.reset();
    ASSERT_EQ(person.routes().size(), 1u) << "the tablet gave no post and has no seed";
    EXPECT_EQ(person.routes()[0].pub, phone.pub);

    // One flipped bit breaks the signature. The devices it named no longer count, and the stored
    // card is the only route left.
    person.pin->signedCard->sig[0] = char(person.pin->signedCard->sig[0] ^ 1);
    EXPECT_EQ(person.routes(), std::vector<DeviceCard>{phone});
    person.card = mute;
    EXPECT_TRUE(person.routes().empty());

    // While a key is pending, the number to compare is made from that key and not from the pinned
    // one.
    person.pin->pendingKey = filled(90);
    EXPECT_EQ(person.number(filled(91)), SafetyNumber::digits(bytesOf(filled(91)), bytesOf(filled(90))));
    person.pin.reset();
    EXPECT_FALSE(person.number(filled(91)));
}

TEST(Operations, SeedsAreGrantedAndConfirmed)
{
    const Someone ola;
    People people{{entry(device(1, u"Ola"_s, 'A'), Person::State::added, pinFor(ola)),
                   entry(device(2, u"Jan"_s, 'B'), Person::State::added)}};
    const QString id = people.list[0].id();
    EXPECT_TRUE(people.list[0].wantsUnsentSeed());
    // Creates the seed and parks it in the pin, so that it can be sent later. grant must then use
    // this very seed, or the contact would hold one that the entry does not know.
    const auto unsent = people.unsentGrant(id, box('Z'));
    ASSERT_TRUE(unsent);
    EXPECT_EQ(people.list[0].pin->unsentSeed, unsent->seed);
    const auto granted = people.grant(0, box('Z'));
    EXPECT_EQ(granted, unsent) << "the unsent seed is the one handed over";
    EXPECT_FALSE(people.list[0].pin->unsentSeed);
    // The seed has been handed over, so there is nothing unsent any more.
    EXPECT_FALSE(people.unsentGrant(id, box('Z')));

    const QString older = ContactSeed::newSeed();
    people.list[0].pin->formerSeeds = {older};
    // The order is the current seed's post for box Y, the post granted for box Z, then the former
    // seed's post for Y. Without a box no seed can be turned into a post, which leaves the stored
    // one.
    EXPECT_EQ(people.list[0].allPosts(box('Y')),
              (std::vector<QString>{*ContactSeed::post(*granted->seed, box('Y')), granted->post,
                                    *ContactSeed::post(older, box('Y'))}));
    EXPECT_EQ(people.list[0].allPosts(std::nullopt), std::vector<QString>{granted->post});

    // With no current seed, confirming a former one moves it into that place and out of the former
    // list. A text that matches no seed is refused.
    people.list[0].pin->mySeed.reset();
    EXPECT_TRUE(people.confirmSeed(older));
    EXPECT_EQ(people.list[0].pin->mySeed, older);
    EXPECT_TRUE(people.list[0].pin->formerSeeds.empty());
    EXPECT_FALSE(people.confirmSeed(post(3)));

    const auto first = people.grant(1, box('Z'));
    const auto second = people.grant(1, box('Z'));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->seed);
    EXPECT_NE(first->post, second->post) << "without a pin every grant is a new random post";
    // A seed that cannot be read yields no post, so grant gives nothing and must leave the entry
    // exactly as it was.
    people.list[0].pin->mySeed = u"not a seed"_s;
    const Person before = people.list[0];
    EXPECT_FALSE(people.grant(0, box('Z')));
    EXPECT_EQ(people.list[0], before);
}

} // namespace
} // namespace plivok
