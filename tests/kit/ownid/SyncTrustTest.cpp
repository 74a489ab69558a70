/*
 * Runs a table of cases through SyncTrust::decide, which picks the device cards to keep and says
 * whether the account may be used. The helpers build cards with no proof, a fitting proof or a
 * failing one, and pubsOf turns the kept cards back into the fill numbers the table lists. The
 * rows share one own device, start second and set of trusted keys.
 */
#include "kit/ownid/SyncTrust.h"

#include "tests/kit/ownid/OwnTesting.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

using namespace test;

const UrlText relay = *UrlText::parse(u"https://relay.example");

DeviceCard cardOf(std::uint8_t fill, const PersonIdentity* provedBy = nullptr)
{
    DeviceCard card{keyOf(fill), DeviceKind::mac, u"Mac", relay, QString(22, u'B'), QString(43, u'P')};
    // The proof covers the card's key, server and box, so the card has to exist before it can be
    // proved.
    if (provedBy)
        card = card.withWho(Who::make(*provedBy, card.pub, card.server, card.box));
    return card;
}

/// A sender proof made for another mailbox, so it fails on this card.
DeviceCard misprovenCard(std::uint8_t fill, const PersonIdentity& by)
{
    DeviceCard card = cardOf(fill);
    return card.withWho(Who::make(by, card.pub, card.server, QString(22, u'C')));
}

// Returns the first byte of each kept key, in the decision's order, so the table checks order as
// well as membership.
std::vector<std::uint8_t> pubsOf(const SyncTrust::Decision& decision)
{
    std::vector<std::uint8_t> fills;
    for (const auto& card : decision.cards)
        fills.push_back(card.pub[0]);
    return fills;
}

TEST(SyncTrust, Decides)
{
    const PersonIdentity me = person(1);
    const PersonIdentity other = person(2);
    const Key32 mine = me.publicKey();
    const Key32 theirs = other.publicKey();
    const Key32 self = keyOf(9);
    const std::optional<Key32> none;

    struct Row {
        const char* what;
        std::vector<DeviceCard> cards;
        std::optional<Key32> accountDevice, accountPerson, person;
        std::vector<Key32> known;
        std::vector<std::uint8_t> expected;
        bool allowed;
    };
    // In the row where the account device proves another person, card 3 is proved by other, so the
    // account is refused. Card 3 itself stays, 5 stays because it is known and 6 because it proves
    // this person, while 4 has neither and is dropped.
    const Row rows[] = {
        {"nothing at all", {}, none, none, none, {}, {}, true},
        {"an account of someone while this device has no person", {}, none, theirs, none, {}, {}, false},
        {"first card of a key wins, own card never",
         {cardOf(3), cardOf(9), cardOf(3, &me), cardOf(4)},
         none,
         none,
         mine,
         {},
         {3, 4},
         true},
        {"unproven account device, same person", {cardOf(3), cardOf(4)}, keyOf(3), mine, mine, {}, {3, 4}, true},
        {"account device proves another person",
         {cardOf(3, &other), cardOf(4), cardOf(5), cardOf(6, &me)},
         keyOf(3),
         mine,
         mine,
         {keyOf(5)},
         {3, 5, 6},
         false},
        {"account device listed twice, second fails",
         {cardOf(3, &me), cardOf(4), misprovenCard(3, me)},
         keyOf(3),
         mine,
         mine,
         {},
         {3},
         false},
        {"account device proves this person over another account person",
         {cardOf(3, &me), cardOf(4)},
         keyOf(3),
         theirs,
         mine,
         {},
         {3, 4},
         true},
        {"foreign without a person of our own",
         {cardOf(3, &other), cardOf(4, &me), cardOf(5)},
         keyOf(3),
         theirs,
         none,
         {keyOf(5)},
         {3, 5},
         false},
        {"account device proves this person while none is set", {cardOf(3, &me)}, keyOf(3), none, none, {}, {3}, false},
    };
    for (const Row& row : rows) {
        const auto decision = SyncTrust::decide(row.cards, self, row.accountDevice, row.accountPerson, row.person,
                                                row.known, startSecond, trustedKeys());
        EXPECT_EQ(pubsOf(decision), row.expected) << row.what;
        EXPECT_EQ(decision.accountAllowed, row.allowed) << row.what;
        // In these rows foreign is the exact opposite of accountAllowed, even when there are no
        // cards.
        EXPECT_NE(decision.accountAllowed, decision.foreign) << row.what;
    }
}

} // namespace
} // namespace plivok
