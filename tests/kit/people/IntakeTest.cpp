/*
 * Checks what People::admit does with arriving cards: ask, update, ignore, or hold them because
 * the person key changed. Many tests start from Listed, a contact accepted at seq 5, and compare
 * the whole list before and after, so a refused card must leave no trace. A changed key puts cards
 * on hold in the pin until confirmNumber moves the contact over. The clock and the directory's
 * keys are passed in, which lets the tests hit exact age limits.
 */
#include "Cards.h"

#include "kit/people/SenderLookup.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;
using Case = CardOutcome::Case;

/// An added contact proven by Ola's signed card number 5.
struct Listed {
    Someone ola;
    DeviceCard phone = device(1, u"Telefon"_s, 'A');
    People people;

    Listed()
    {
        // admit has to come first, since accept needs an asking entry to turn into an added one.
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_EQ(people.admit(ola.fullProof(phone, 5, u"Ola"_s), now, keys()).which, Case::asking);
        EXPECT_TRUE(people.accept(people.list[0].id(), box('Z'), now));
    }
};

// Actions reach an entry by its id: a device key that copies a listed person key, or a person key that a
// listed device key copies, must not give a second entry that id.
TEST(Intake, NoCardGivesASecondEntryAnIdAlreadyListed)
{
    Listed listed;
    // The device key of this card is Ola's person key, so an entry made from it would get the same
    // id as hers.
    DeviceCard copy{listed.ola.key(), DeviceKind::iphone, u"Obcy"_s};
    copy.server = server();
    copy.box = box('C');
    copy.post = post(7);
    People people = listed.people;
    EXPECT_EQ(people.admit(copy, now, keys()).which, Case::ignored);
    EXPECT_FALSE(people.opened(copy, box('Z'), now, keys()));
    EXPECT_EQ(people, listed.people);

    // The copy came first, then Ola's own card.
    People first;
    // In the reverse order the copy takes the id, and Ola's validly proven card is the one turned
    // away, by admit and opened alike.
    ASSERT_EQ(first.admit(copy, now, keys()).which, Case::asking);
    const People before = first;
    EXPECT_EQ(first.admit(listed.ola.fullProof(listed.phone, 5, u"Ola"_s), now, keys()).which, Case::ignored);
    EXPECT_FALSE(first.opened(listed.ola.fullProof(listed.phone, 5, u"Ola"_s), box('Z'), now, keys()));
    EXPECT_EQ(first, before);
}

TEST(Intake, AnUnprovenCardOrALowerSeqNeverChangesAPinnedContact)
{
    Listed listed;
    const People before = listed.people;
    DeviceCard renamed = listed.phone;
    renamed.name = u"Ktoś inny"_s;
    DeviceCard forged = listed.ola.fullProof(device(2, u"Tel"_s, 'B'), 9, u"Podróbka"_s);
    forged.pub = listed.phone.pub; // a proof made for another device
    forged.id = listed.phone.id;
    // Four ways to fail against a pin at seq 5: no proof, a proof made for another device key, a
    // lower seq, and an equal seq with different content.
    const DeviceCard refused[] = {
        renamed,
        forged,
        listed.ola.fullProof(listed.phone, 4, u"Stara"_s),
        listed.ola.fullProof(listed.phone, 5, u"Inna piątka"_s),
    };
    for (const DeviceCard& card : refused) {
        EXPECT_EQ(listed.people.admit(card, now, keys()).which, Case::ignored) << card.name.toStdString();
        EXPECT_EQ(listed.people, before);
    }

    // Seq 6 is above 5, so the name changes and the former one is kept in was.
    const CardOutcome newer = listed.people.admit(listed.ola.fullProof(listed.phone, 6, u"Ola Nowak"_s), now, keys());
    EXPECT_EQ(newer.which, Case::updated);
    EXPECT_EQ(listed.people.list[0].card.name, u"Ola Nowak"_s);
    EXPECT_EQ(listed.people.list[0].pin->seq, 6);
    EXPECT_EQ(listed.people.list[0].pin->was->name, u"Ola"_s);
}

TEST(Intake, ANewPersonKeyHoldsTheContactUntilConfirmed)
{
    Listed listed;
    const Person before = listed.people.list[0];
    const Someone stranger{nowSeconds - 50};
    // The listed phone's device key now comes with a different person's proof.
    const DeviceCard taken = stranger.fullProof(listed.phone, 1, u"Przejęty"_s);

    const CardOutcome held = listed.people.admit(taken, now, keys());
    ASSERT_EQ(held.which, Case::numberChanged);
    const Person& entry = listed.people.list[0];
    // Card, state and pinned person stay as they were; the new key is merely noted as pending.
    // Until it is confirmed, the phone's parcels have the trust level held.
    EXPECT_EQ(entry.card, before.card);
    EXPECT_EQ(entry.state, Person::State::added);
    EXPECT_EQ(entry.pin->person, listed.ola.key());
    EXPECT_EQ(entry.pin->pendingKey, stranger.key());
    EXPECT_TRUE(entry.numberChanged());
    EXPECT_EQ(SenderLookup::trust(listed.phone.pub, {}, listed.people, {}), SenderTrust::held);

    // The same card again replaces itself; eight at most are held, yet each says the number changed.
    EXPECT_EQ(listed.people.admit(taken, now, keys()).which, Case::numberChanged);
    for (std::uint8_t id = 10; id < 20; ++id) {
        // These devices are new to the list. They reach the contact because their signed card
        // names the listed phone among the person's other devices.
        const DeviceCard other = device(id, u"Inny"_s, 'C');
        EXPECT_EQ(listed.people.admit(stranger.fullProof(other, 1, u"Przejęty"_s, {listed.phone}), now, keys()).which,
                  Case::numberChanged);
    }
    // Eleven different cards came in, taken and ten more, but eight are stored. The first one
    // keeps its place, so later arrivals do not push it out.
    EXPECT_EQ(listed.people.list[0].pin->pendingCards.size(), 8u);
    EXPECT_EQ(listed.people.list[0].pin->pendingCards[0], taken);
    // Yet another key starts the held cards afresh.
    const Someone third{nowSeconds - 40};
    EXPECT_EQ(listed.people.admit(third.shortProof(listed.phone), now, keys()).which, Case::numberChanged);
    EXPECT_EQ(listed.people.list[0].pin->pendingKey, third.key());
    EXPECT_EQ(listed.people.list[0].pin->pendingCards.size(), 1u);

    // Only the owner's confirmation moves the contact to the new key.
    const auto confirmed = listed.people.confirmNumber(listed.people.list[0].id(), now, keys());
    // The one held card is proven by the pending key, so it is admitted for real: the entry is
    // renewed in place, the hold ends and the check time is set.
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->which, Case::renewed);
    ASSERT_EQ(listed.people.list.size(), 1u);
    EXPECT_EQ(listed.people.list[0].pin->person, third.key());
    EXPECT_FALSE(listed.people.list[0].numberChanged());
    EXPECT_EQ(listed.people.list[0].pin->checked, UnixTime::from(now));
}

TEST(Intake, APersonBornInTheFutureIsRefused)
{
    // The tolerance for clocks that run ahead is 600 s inclusive; 601 s is refused.
    const std::pair<std::int64_t, Case> cases[] = {
        {nowSeconds + 600, Case::asking},
        {nowSeconds + 601, Case::ignored},
    };
    for (const auto& [born, expected] : cases) {
        // A fresh list for each case keeps the first card from being matched by the second.
        People people;
        const Someone early{born};
        EXPECT_EQ(people.admit(early.shortProof(device(1, u"Ola"_s, 'A')), now, keys()).which, expected) << born;
    }
    // A card whose proof does not verify is refused, one without any proof is not.
    People people;
    DeviceCard bad = Someone{}.shortProof(device(1, u"Ola"_s, 'A'));
    bad.box = box('B');
    EXPECT_EQ(people.admit(bad, now, keys()).which, Case::ignored);
    EXPECT_EQ(people.admit(device(1, u"Ola"_s, 'A'), now, keys()).which, Case::asking);
}

TEST(Intake, AMergeWhoseCardIsIgnoredLeavesNoTrace)
{
    Listed listed;
    const DeviceCard tablet = device(2, u"Tablet"_s, 'B');
    // The tablet is listed as an unpinned contact of its own, so a card by Ola for it would join
    // two entries. Its post lets the test see what becomes of it after the merge.
    listed.people.list.push_back(entry(tablet, Person::State::added));
    listed.people.list.back().myPost = post(40);
    const People before = listed.people;

    // Seq 4 is below the pinned 5. The two entries must not be joined before the card is known to
    // be accepted, or a refused card would still alter the list.
    EXPECT_EQ(listed.people.admit(listed.ola.fullProof(tablet, 4, u"Ola"_s), now, keys()).which, Case::ignored);
    EXPECT_EQ(listed.people, before);

    const CardOutcome taken =
        listed.people.admit(listed.ola.fullProof(tablet, 6, u"Ola"_s, {listed.phone}), now, keys());
    EXPECT_EQ(taken.which, Case::updated);
    ASSERT_EQ(listed.people.list.size(), 1u);
    const Person& merged = listed.people.list[0];
    // The card's own device comes first, then the others it names. The absorbed entry's post lives
    // on among the former posts.
    EXPECT_EQ(merged.devicePubs(), (std::vector<Key32>{tablet.pub, listed.phone.pub}));
    EXPECT_NE(std::ranges::find(merged.formerPosts, post(40)), merged.formerPosts.end());
}

TEST(Intake, AMoveIsHonouredOnlyFromAYoungIdentity)
{
    // 604,800 s is seven days. An old identity exactly that age may still hand over to a new key;
    // one second older and the contact is held as numberChanged instead.
    const std::pair<std::int64_t, Case> cases[] = {
        {nowSeconds - 604'800, Case::updated},
        {nowSeconds - 604'801, Case::numberChanged},
    };
    for (const auto& [born, expected] : cases) {
        const Someone old{born};
        const Someone moved{nowSeconds - 10};
        People people;
        const DeviceCard phone = device(1, u"Telefon"_s, 'A');
        people.list.push_back(entry(phone, Person::State::added, pinFor(old, {phone.pub})));
        // The old identity signs the new key, which is what can make this an update rather than a
        // changed number.
        const DeviceCard card =
            phone.withWho(moved.who(phone, 1, u"Ola"_s, {}, {}, Who::Moved::make(old.identity, moved.key())));
        EXPECT_EQ(people.admit(card, now, keys()).which, expected) << born;
    }
}

TEST(Intake, AnAskingEntryGivesWayToANewKeyUnlessItIsRejected)
{
    const DeviceCard phone = device(1, u"Telefon"_s, 'A');
    const Someone first, second;
    for (const bool rejected : {false, true}) {
        People people;
        // Nobody has accepted this entry yet, so a second key on the same device may replace the
        // first without a hold.
        ASSERT_EQ(people.admit(first.shortProof(phone), now, keys()).which, Case::asking);
        const CardOutcome outcome = people.admit(second.shortProof(phone), now, keys(),
                                                 [&](const Key32& key) { return rejected && key == second.key(); });
        EXPECT_EQ(outcome.which, rejected ? Case::ignored : Case::asking);
        ASSERT_EQ(people.list.size(), 1u);
        // If the second key is rejected, the first asking entry has to survive; the rejected card
        // must not clear it away.
        EXPECT_EQ(people.list[0].pin->person, rejected ? first.key() : second.key());
    }
    // A rejected person never comes back as a new entry; one on the list follows the usual rules.
    People people;
    EXPECT_EQ(people.admit(first.shortProof(phone), now, keys(), [](const Key32&) { return true; }).which,
              Case::ignored);
    // Even with everyone rejected this card gets in: it carries no proof, so there is no person
    // key to reject.
    EXPECT_EQ(people.admit(phone, now, keys(), [](const Key32&) { return true; }).which, Case::asking);
}

TEST(Intake, TheNameAndHandleFollowTheProof)
{
    const Someone ola;
    People people;
    const DeviceCard card = ola.fullProof(device(1, u"Telefon"_s, 'A'), 2, u"Ola"_s, {}, u"ola"_s);
    const CardOutcome outcome = people.admit(card, now, keys());
    ASSERT_EQ(outcome.which, Case::asking);
    // The proven name replaces the device's own name, "Telefon".
    EXPECT_EQ(outcome.person->card.name, u"Ola"_s);
    EXPECT_EQ(outcome.person->pin->handle, u"ola"_s);
    // The proof is read into the pin and not kept on the stored card.
    EXPECT_FALSE(outcome.person->card.who);
    // Without the directory's key the @name is only claimed, and never taken.
    People plain;
    EXPECT_FALSE(plain.admit(card, now, {}).person->pin->handle);
}

} // namespace
} // namespace plivok
