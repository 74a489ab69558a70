/*
 * Checks how a People list judges a card through found, match, nearbyState, opened and
 * confirmNumber. The tests build a list with the entry and pinFor helpers, let a Someone prove a
 * DeviceCard, then compare both the outcome and the list left behind. A proof ties a person key to
 * a device, so a card can fit an entry by either key, and the two can disagree. nearbyState leaves
 * the list as it was, while found, opened and confirmNumber can change it.
 */
#include "Cards.h"

#include "base/Language.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;
using Found = People::FoundOutcome::Case;

TEST(Found, ABirthPastTheToleranceIsAStranger)
{
    // The clock reads 1000.7 s. A birth at 1600 lies 599.3 s ahead and still counts; one at 1601
    // lies 600.3 s ahead, so the proof is not accepted and the card falls back to a stranger.
    const WallTime early{std::chrono::milliseconds{1'000'700}};
    const std::pair<std::int64_t, Found> cases[] = {{1601, Found::stranger}, {1600, Found::known}};
    for (const auto& [born, expected] : cases) {
        const Someone ola{born};
        const DeviceCard card = ola.shortProof(device(1, u"Ola"_s, 'A'));
        // The listed device differs from the card's in key and box, so the person key is the sole
        // link between them.
        People people{{entry(device(2, u"Ola"_s, 'B'), Person::State::added, pinFor(ola))}};
        EXPECT_EQ(people.found(card, std::nullopt, early, {}).which, expected) << born;
    }
}

TEST(Found, CardsAreJudgedByTheirPersonKey)
{
    const Someone me, ola, pending, newcomer;
    People people;
    people.list.push_back(entry(device(1, u"Ja"_s, 'A'), Person::State::added, pinFor(me)));
    people.list.push_back(entry(device(2, u"Ola"_s, 'B'), Person::State::added, pinFor(ola)));
    // A key still waiting for confirmation already counts as this contact's, so its card is known
    // rather than strange.
    people.list.back().pin->pendingKey = pending.key();
    people.list.back().pin->handle = u"ola"_s;

    EXPECT_EQ(people.found(me.shortProof(device(5, u"x"_s, 'C')), me.key(), now, keys()).which, Found::mine);
    const auto known = people.found(pending.shortProof(device(6, u"x"_s, 'C')), me.key(), now, keys());
    EXPECT_EQ(known.which, Found::known);
    EXPECT_EQ(known.person, people.list[1]);
    EXPECT_EQ(people.found(device(7, u"x"_s, 'C'), me.key(), now, keys()).which, Found::stranger);

    // The newcomer proves the handle that list[1] holds. found reports that entry and also takes
    // the handle away from it, so this call changes the list.
    const auto taken = people.found(newcomer.shortProof(device(8, u"x"_s, 'C'), u"ola"_s), me.key(), now, keys());
    EXPECT_EQ(taken.which, Found::notSamePerson);
    EXPECT_FALSE(people.list[1].pin->handle);
    EXPECT_EQ(taken.person, people.list[1]);
}

TEST(Found, MatchTellsWhereACardBelongs)
{
    const Someone ola;
    const DeviceCard phone = device(1, u"Ola"_s, 'A');
    const auto proven = ola.shortProof(phone).provenPerson({}, now);
    using Match = People::Match;
    // The phone's device key sits at entry 0 without a pin, while its proven person is pinned at
    // entry 2, which does not list the phone. The two keys point at different entries, hence
    // notSamePerson.
    People people{{entry(phone, Person::State::added), entry(device(2, u"x"_s), Person::State::added),
                   entry(device(3, u"Ola"_s), Person::State::added, pinFor(ola))}};
    EXPECT_EQ(people.match(phone, proven).which, Match::Case::notSamePerson);
    people.list[0].card = device(9, u"y"_s);
    // Once the pin lists the phone and entry 0 holds another device, both keys lead to index 2.
    people.list[2].pin->devices = {phone.pub};
    EXPECT_EQ(people.match(phone, proven), (Match{Match::Case::at, 2}));

    // With no entry for the person, the device key decides: an unpinned entry matches, one pinned
    // to somebody else does not.
    People unpinned{{entry(phone, Person::State::added)}};
    EXPECT_EQ(unpinned.match(phone, proven), (Match{Match::Case::at, 0}));
    People other{{entry(phone, Person::State::added, pinFor(Someone{}))}};
    EXPECT_EQ(other.match(phone, proven).which, Match::Case::notSamePerson);
    EXPECT_EQ(People{}.match(phone, proven).which, Match::Case::none);
}

TEST(Found, NearbyCardsAreOnlyJudged)
{
    const Someone ola;
    People people{{entry(device(1, u"ola"_s, 'A'), Person::State::added)}};
    // The entry's stored warning is what turns its own card into a lookalike below; the name shown
    // is the one in the warning.
    people.list[0].warning = Person::Warning::lookalike(u"Ola"_s);
    const People before = people;
    const auto listed = people.nearbyState(device(1, u"ola"_s, 'A'), now, keys());
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->state, NearbyPerson::State::lookalike(u"Ola"_s));
    // Here the likeness is found from the names: "0la" starts with a zero and resembles the listed
    // "ola".
    const auto alike = people.nearbyState(ola.shortProof(device(2, u"0la"_s, 'B')), now, keys());
    ASSERT_TRUE(alike);
    EXPECT_EQ(alike->key, ola.key());
    EXPECT_EQ(alike->state, NearbyPerson::State::lookalike(u"ola"_s));
    EXPECT_EQ(people, before);
    DeviceCard broken = ola.shortProof(device(3, u"Ewa"_s, 'B'));
    // The proof covers the box, so swapping it afterwards breaks the proof and the card gets no
    // state at all.
    broken.box = box('C');
    EXPECT_FALSE(people.nearbyState(broken, now, keys()));

    {
        // The text is made when question() is called: the same state, built before either binding,
        // answers in Polish here and in English below.
        const Language::Binding polish{Language::pl};
        EXPECT_EQ(alike->state.question(), u"To nie ola z Twojej listy. Dodać?"_s);
        EXPECT_EQ(NearbyPerson::State::lookalike(u"%@ 100%"_s).question(), u"To nie %@ 100% z Twojej listy. Dodać?"_s)
            << "the name goes in as it stands";
        EXPECT_EQ(NearbyPerson::State::notSamePerson(u"ola"_s, u"Ola"_s).question(),
                  u"To już nie ta sama osoba. Dodać?"_s);
    }
    {
        const Language::Binding english{Language::en};
        EXPECT_EQ(alike->state.question(), u"This is not the ola on your list. Add?"_s);
    }
    EXPECT_EQ(NearbyPerson::State::notSamePerson(u"ola"_s, u"Ola"_s).warning(),
              Person::Warning::notSamePerson(u"ola"_s, u"Ola"_s));
    EXPECT_EQ(alike->state.warning(), Person::Warning::lookalike(u"ola"_s));
    for (const auto which : {NearbyPerson::State::Case::stranger, NearbyPerson::State::Case::waiting,
                             NearbyPerson::State::Case::asking, NearbyPerson::State::Case::added}) {
        EXPECT_FALSE(NearbyPerson::State::of(which).question());
        EXPECT_FALSE(NearbyPerson::State::of(which).warning());
    }
}

TEST(Found, OpenedCardsWaitOrAcceptTheAsking)
{
    const Someone ola;
    People people;
    const DeviceCard card = ola.fullProof(device(1, u"Telefon"_s, 'A'), 3, u"Ola"_s);
    // Opening an unlisted card creates a waiting entry and grants it a seed. The pin takes the
    // card's seq, but the devices, posts and their seed stay empty.
    const auto grant = people.opened(card, box('Z'), now, keys());
    ASSERT_TRUE(grant && grant->seed);
    ASSERT_EQ(people.list.size(), 1u);
    const Person& made = people.list[0];
    EXPECT_EQ(made.state, Person::State::waiting);
    EXPECT_TRUE(made.pin->devices.empty() && made.posts.empty() && !made.pin->theirSeed);
    EXPECT_EQ(made.pin->seq, 3);
    EXPECT_EQ(made.currentPost(box('Z')), grant->post);
    EXPECT_FALSE(people.opened(card, box('Z'), now, keys())) << "an open entry is left as it is";

    People asking;
    (void)asking.admit(device(2, u"0la"_s, 'B'), now, keys());
    // Opening a card that is already asking accepts it, yet the warning survives, whereas accept()
    // clears it.
    asking.list[0].warning = Person::Warning::lookalike(u"x"_s);
    EXPECT_TRUE(asking.opened(device(2, u"0la"_s, 'B'), box('Z'), now, keys()));
    EXPECT_EQ(asking.list[0].state, Person::State::added);
    EXPECT_TRUE(asking.list[0].warning);
}

TEST(Found, ConfirmingANumberThatDoesNotHoldDropsIt)
{
    const Someone ola, claimed, actual;
    People people{{entry(device(1, u"Ola"_s, 'A'), Person::State::added, pinFor(ola))}};
    people.list[0].pin->pendingKey = claimed.key();
    // The held card is proven by another key than the pending one, so nothing backs the claimed
    // key. Both are dropped, and checked stays unset because the owner confirmed a number that did
    // not hold.
    people.list[0].pin->pendingCards = {actual.shortProof(device(2, u"x"_s, 'B'))};
    EXPECT_FALSE(people.confirmNumber(people.list[0].id(), now, keys()));
    EXPECT_FALSE(people.list[0].pin->pendingKey);
    EXPECT_TRUE(people.list[0].pin->pendingCards.empty());
    EXPECT_FALSE(people.list[0].pin->checked);

    // With nothing pending, confirming returns no outcome again but now records the time of the
    // check.
    EXPECT_FALSE(people.confirmNumber(people.list[0].id(), now, keys()));
    EXPECT_EQ(people.list[0].pin->checked, UnixTime::from(now));
}

TEST(Found, HeldCardsAreTakenInByTheirSeq)
{
    std::vector<std::pair<DeviceCard, std::int64_t>> cards{
        {device(1, u"a"_s), 3}, {device(2, u"b"_s), 1}, {device(3, u"c"_s), 0}, {device(4, u"d"_s), 1}};
    // Sorting is ascending and stable: seqs 3, 1, 0, 1 become 0, 1, 1, 3, and b stays ahead of d.
    People::sortPendingCards(cards);
    std::vector<QString> names;
    for (const auto& [card, seq] : cards)
        names.push_back(card.name);
    EXPECT_EQ(names, (std::vector<QString>{u"c"_s, u"b"_s, u"d"_s, u"a"_s}));
}

} // namespace
} // namespace plivok
