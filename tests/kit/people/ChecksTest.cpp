/*
 * Checks how a list of people reacts to cards that resemble, replace or duplicate what it holds.
 * Lists are built directly from ready entries, then one call to admit, refreshUnproven or merge is
 * made and both its result and the changed list are examined. Positions matter: admitted newcomers
 * go to the end, and merging removes an entry, which moves those after it.
 */
#include "Cards.h"

#include "kit/identity/KeyMark.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;
using Case = CardOutcome::Case;

/// Another key whose mark is the same as that of `key`.
Key32 sameMark(const Key32& key)
{
    const QString mark = KeyMark::text(bytesOf(key));
    Key32 other = key;
    // Writes the counter into the first three bytes and keeps the other 29; i = 258 gives the
    // bytes 2, 1, 0. The search ends only on a match, so it relies on one turning up among these
    // 2^24 keys.
    for (std::uint32_t i = 1;; ++i) {
        other[0] = std::uint8_t(i);
        other[1] = std::uint8_t(i >> 8);
        other[2] = std::uint8_t(i >> 16);
        // The counter can rebuild the key it started from, which would match trivially: for a key
        // filled with 1 that happens at i = 65793.
        if (other != key && KeyMark::text(bytesOf(other)) == mark)
            return other;
    }
}

People listedOla(Person::State state = Person::State::added)
{
    return People{{entry(device(1, u"ola"_s, 'A'), state)}};
}

TEST(LookAlike, NamesThatLookTheSameAreWarnedOf)
{
    // The digit 0 passes for the letter o and case is ignored, so "0la" and "OLA" both match
    // "ola". Entries that are added or waiting serve as models.
    const std::tuple<QString, Person::State, Case> cases[] = {
        {u"0la"_s, Person::State::added, Case::lookalike}, {u"OLA"_s, Person::State::waiting, Case::lookalike},
        {u"0la"_s, Person::State::asking, Case::asking}, // asking entries are never models
        {u"Ewa"_s, Person::State::added, Case::asking},    {u"!!!"_s, Person::State::added, Case::asking},
    };
    for (const auto& [name, state, expected] : cases) {
        // A new list for each row, because admit appends to it and the next name would be compared
        // with the leftovers.
        People people = listedOla(state);
        const CardOutcome outcome = people.admit(device(2, name, 'B'), now, keys());
        EXPECT_EQ(outcome.which, expected) << name.toStdString();
        if (expected == Case::lookalike) {
            EXPECT_EQ(outcome.like, u"ola"_s);
            EXPECT_EQ(people.list.back().warning, Person::Warning::lookalike(u"ola"_s));
        }
    }
}

TEST(LookAlike, ASameNameWithTheSameMarkLeavesNoTrace)
{
    People people = listedOla();
    const People before = people;
    DeviceCard clash = device(2, u"ola"_s, 'B');
    clash.pub = sameMark(filled(1));
    // The id belongs to the old key once pub is replaced, so a throwaway card is built from the
    // new key to get the id that goes with it.
    clash.id = DeviceCard{clash.pub, clash.kind, clash.name}.id;
    EXPECT_EQ(people.admit(clash, now, keys()).which, Case::ignored);
    EXPECT_EQ(people, before);
    // The same name under a key with a different mark is let in with a warning; it takes both name
    // and mark to be ignored.
    EXPECT_EQ(people.admit(device(3, u"ola"_s, 'B'), now, keys()).which, Case::lookalike);
}

TEST(LookAlike, AVerifiedHandleIsTakenFromWhoeverHeldIt)
{
    const Someone newcomer, held, asked;
    People people;
    people.list.push_back(entry(device(1, u"Ola"_s, 'A'), Person::State::added, pinFor(held)));
    // The handle is written straight into the pin, as if proved earlier, so both entries claim the
    // one that the newcomer is about to prove.
    people.list.back().pin->handle = u"ola"_s;
    people.list.push_back(entry(device(2, u"Ola B"_s, 'B'), Person::State::asking, pinFor(asked)));
    people.list.back().pin->handle = u"ola"_s;

    const CardOutcome outcome = people.admit(newcomer.shortProof(device(3, u"Telefon"_s, 'C'), u"ola"_s), now, keys());
    ASSERT_EQ(outcome.which, Case::notSamePerson);
    // Both holders lose the handle whatever their state, and each pin records which handle it had
    // and when it went.
    for (std::size_t i : {0u, 1u}) {
        EXPECT_FALSE(people.list[i].pin->handle);
        EXPECT_EQ(people.list[i].pin->was, (Pin::Former{std::nullopt, u"ola"_s, UnixTime::from(now)}));
    }
    // The outcome reports the added holder, not the asking one, and in its changed form: the entry
    // compared here has already lost its handle.
    EXPECT_EQ(*outcome.was, people.list[0]);
    // The newcomer is third in the list and is warned about with the contested handle and the card
    // name of the person who held it.
    EXPECT_EQ(people.list[2].warning, Person::Warning::notSamePerson(u"ola"_s, u"Ola"_s));
    EXPECT_EQ(people.list[2].pin->handle, u"ola"_s);

    // An asking holder only loses it; exact texts decide the hand-over, folded ones the look-alike test.
    People asking;
    asking.list.push_back(entry(device(1, u"Ewa"_s, 'A'), Person::State::asking, pinFor(held)));
    asking.list.back().pin->handle = u"ola"_s;
    EXPECT_EQ(asking.admit(newcomer.shortProof(device(3, u"Telefon"_s, 'C'), u"ola"_s), now, keys()).which,
              Case::asking);
    EXPECT_FALSE(asking.list[0].pin->handle);

    People folded;
    folded.list.push_back(entry(device(1, u"Ewa"_s, 'A'), Person::State::added, pinFor(held)));
    folded.list.back().pin->handle = u"olak"_s;
    // Folding drops the dot, so "ola.k" looks like "olak", but the exact texts differ. The
    // newcomer is therefore only a look-alike and the holder keeps the handle.
    EXPECT_EQ(folded.admit(newcomer.shortProof(device(3, u"Telefon"_s, 'C'), u"ola.k"_s), now, keys()).which,
              Case::lookalike);
    EXPECT_EQ(folded.list[0].pin->handle, u"olak"_s);
}

TEST(LookAlike, AnUnprovenRenewalKeepsItsNameWhenTheNewOneLooksLikeAnother)
{
    People people = listedOla();
    people.list.push_back(entry(device(2, u"Ewa"_s), Person::State::added));
    // The entry has no mailbox and neither has the card, so only the name changes, and "Ewa K"
    // resembles nobody else in the list.
    const CardOutcome same = people.refreshUnproven(1, device(2, u"Ewa K"_s), now);
    EXPECT_EQ(same.which, Case::updated);
    EXPECT_EQ(people.list[1].card.name, u"Ewa K"_s);

    DeviceCard withPost = device(2, u"0la"_s, 'C');
    // The name "0la" looks like the entry at index 0 and is turned down, yet the mailbox on the
    // same card is accepted. A renewal is not lost because of its name.
    const CardOutcome renewed = people.refreshUnproven(1, withPost, now);
    EXPECT_EQ(renewed.which, Case::renewed);
    EXPECT_EQ(people.list[1].card.name, u"Ewa K"_s);
    EXPECT_EQ(people.list[1].card.box, box('C'));
    ASSERT_TRUE(people.list[1].myPost);
    const QString made = *people.list[1].myPost;
    // The same card gave updated before the entry had a mailbox and gives renewed now that it has
    // one.
    EXPECT_EQ(people.refreshUnproven(1, device(2, u"Ewa K"_s), now).which, Case::renewed);
    EXPECT_EQ(people.list[1].myPost, made) << "a post is made only when there is none";

    people.list[1].state = Person::State::waiting;
    // An answer from someone still waiting makes them added and restarts since at the time passed
    // in, 1750000005, not at now.
    EXPECT_EQ(people.refreshUnproven(1, device(2, u"Ewa K"_s), at(nowSeconds + 5)).which, Case::added);
    EXPECT_EQ(people.list[1].since, UnixTime{double(nowSeconds + 5)});
}

TEST(Merge, AnUnpinnedEntryFoldsIntoAPinnedOne)
{
    const Someone ola;
    People people;
    Person pinned = entry(device(1, u"Ola"_s, 'A'), Person::State::asking, pinFor(ola, {filled(1)}));
    pinned.myPost = post(30);
    pinned.pin->mySeed = post(31);
    // Both entries hold a post for box A, 32 here and 41 in the other, to show which side wins.
    pinned.posts = {{box('A'), post(32)}};
    Person unpinned = entry(device(2, u"Tablet"_s, 'B'), Person::State::added);
    unpinned.myPost = post(40);
    unpinned.since = UnixTime{123};
    unpinned.posts = {{box('A'), post(41)}};
    people.list = {unpinned, pinned};

    // The first index is folded into the second and then removed. The survivor moves from 1 to 0,
    // and the returned index is its new place.
    EXPECT_EQ(people.merge(0, 1), 0u);
    ASSERT_EQ(people.list.size(), 1u);
    const Person& merged = people.list[0];
    // The added entry outranks the asking one, so its state, date and own post win even though it
    // is the one being folded in. The post and seed of the asking entry are kept as former ones.
    EXPECT_EQ(merged.state, Person::State::added);
    EXPECT_EQ(merged.since, UnixTime{123});
    EXPECT_EQ(merged.myPost, post(40));
    EXPECT_EQ(merged.formerPosts, std::vector<QString>{post(30)});
    EXPECT_FALSE(merged.pin->mySeed);
    EXPECT_EQ(merged.pin->formerSeeds, std::vector<QString>{post(31)});
    // Box A keeps the pinned entry's post 32. Box B comes from the mailbox on the folded card
    // itself, since device 2 has post(2).
    EXPECT_EQ(merged.posts, (std::map<QString, QString>{{box('A'), post(32)}, {box('B'), post(2)}}));
    EXPECT_EQ(merged.card.name, u"Ola"_s);
}

TEST(Merge, AnotherPersonKeyLeavesOnlyPostsAndSeeds)
{
    const Someone ola, other;
    Person into = entry(device(1, u"Ola"_s, 'A'), Person::State::asking, pinFor(ola, {filled(1)}));
    Person from = entry(device(2, u"Inny"_s, 'B'), Person::State::added, pinFor(other, {filled(2)}));
    from.myPost = post(50);
    from.pin->mySeed = post(51);
    from.formerPosts = {post(52)};
    People people{{into, from}};
    // Here the higher index is folded into the lower, so the survivor stays at 0.
    EXPECT_EQ(people.merge(1, 0), 0u);
    const Person& merged = people.list[0];
    EXPECT_EQ(merged.state, Person::State::asking);
    EXPECT_EQ(merged.pin->devices, std::vector<Key32>{filled(1)});
    // Nothing is learned about where to write: box B is taken over when an unpinned entry is
    // folded in, but not from an entry pinned to another person key.
    EXPECT_TRUE(merged.posts.empty());
    // Posts that were already former come first and the one in use until now goes last, so the
    // order runs from older to newer.
    EXPECT_EQ(merged.formerPosts, (std::vector<QString>{post(52), post(50)}));
    EXPECT_EQ(merged.pin->formerSeeds, std::vector<QString>{post(51)});
}

TEST(Merge, PostsAreCutToEightBoxes)
{
    std::map<QString, QString> nine;
    for (char letter = 'A'; letter <= 'I'; ++letter)
        nine[box(letter)] = post(std::uint8_t(letter));
    std::map<QString, QString> eight = nine;
    eight.erase(box('I'));
    EXPECT_EQ(People::trimmedPosts(eight, std::nullopt), eight);
    // The map is sorted by box, so with nothing to protect the last one, I, is dropped and A to H
    // stay.
    EXPECT_EQ(People::trimmedPosts(nine, std::nullopt), eight);
    std::map<QString, QString> kept = eight;
    kept.erase(box('H'));
    kept[box('I')] = post('I');
    EXPECT_EQ(People::trimmedPosts(nine, box('I')), kept);
    kept.erase(box('I'));
    // Box Z is not in the map, yet a place is still held for it: only the seven boxes A to G come
    // back.
    EXPECT_EQ(People::trimmedPosts(nine, box('Z')), kept);
}

TEST(Refresh, AHandleThatLooksLikeAnOpenEntrysIsRefused)
{
    const Someone ola, other;
    People people;
    people.list.push_back(entry(device(1, u"Ola"_s, 'A'), Person::State::added, pinFor(other)));
    people.list.back().pin->handle = u"ola"_s;
    people.list.push_back(entry(device(2, u"Ewa"_s, 'B'), Person::State::added));
    // The card has the key of entry 1 but proves a handle now held by entry 0, which is pinned to
    // another person. Entry 1 is pinned to the prover without the handle, and entry 0 loses it as
    // well.
    const CardOutcome outcome = people.admit(ola.shortProof(device(2, u"Ewa"_s, 'B'), u"ola"_s), now, keys());
    EXPECT_EQ(outcome.which, Case::updated);
    EXPECT_FALSE(people.list[1].pin->handle);
    EXPECT_FALSE(people.list[0].pin->handle) << "no entry keeps a handle that another key proved";
    EXPECT_EQ(people.list[1].pin->person, ola.key());
    EXPECT_EQ(people.list[1].pin->devices, std::vector<Key32>{filled(2)});
}

} // namespace
} // namespace plivok
