/*
 * Drives PeopleExchange through adding, removing, inviting and refreshing, and checks both the
 * resulting list and the requests that led to it. Much of it concerns order and failure: a post is
 * registered before a card carries it, withdrawals are written down before the person leaves the
 * list, and a failed send puts the list back. Single operations are run to their end, while
 * overlapping ones are spawned in a Scope and paused by holding the relay. refresh() returns
 * before its pass is over, so those tests wait on refreshing() before they look.
 */
#include "Exchange.h"

#include "kit/exchange/PendingPoster.h"
#include "kit/identity/InviteKey.h"
#include "kit/parcels/SendFailure.h"
#include "kit/relay/RelayAPIError.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace plivok::test;

namespace {

// The pointer leads into the host's own list, so it holds only until that list next changes. Null
// means that nobody has the device.
const Person* find(const Host& host, const Key32& pub)
{
    for (const Person& person : host.list.list)
        if (person.hasDevice(pub))
            return &person;
    return nullptr;
}

// Reads the store and not the exchange, so it shows what a later start would find.
std::vector<QString> pendingPosts(const SecretStore& store)
{
    std::vector<QString> posts;
    for (const PendingPoster& record : PendingPosters::load(store))
        posts.push_back(record.post);
    return posts;
}

} // namespace

TEST(PeopleExchange, SaysWhyACardCannotBeTaken)
{
    Exchange ex;
    const Someone owner;
    ex.host.person = owner.key();
    // Three of the cases count as one's own card for different reasons: it is this device's, it is
    // among the host's other cards, or it carries a proof by the owner's person key although its
    // device is new.
    ex.host.others = {device(2, u"Telefon"_s, 'P')};
    struct Case {
        const char* what;
        DeviceCard card;
        bool sender;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"this device", ownCard(), true, u"To Twoja wizytówka."_s},
        {"another own device", device(2, u"Telefon"_s, 'P'), true, u"To Twoja wizytówka."_s},
        {"the owner on a new device", owner.shortProof(device(3, u"Nowy"_s, 'N')), true, u"To Twoja wizytówka."_s},
        {"no mailbox", device(4, u"Ola"_s), true, u"Ta wizytówka nie odbiera plików."_s},
        {"no sender here", device(5, u"Ola"_s, 'O'), false, u"no account"_s},
        {"usable", device(5, u"Ola"_s, 'O'), true, std::nullopt},
    };
    for (const auto& [what, card, sender, text] : cases) {
        // Without a sender the answer is the text the fixture gave the exchange at construction,
        // "no account".
        ex.host.sender = sender ? &ex.sender : nullptr;
        EXPECT_EQ(ex->cardProblemText(card), text) << what;
    }
}

TEST(PeopleExchange, AddsAStrangerUnderAPostRegisteredFirst)
{
    Exchange ex;
    const DeviceCard ola = device(5, u"Ola"_s, 'O');
    EXPECT_EQ(run(ex->addCard(ola)), AddResult::done());

    const Person* added = find(ex.host, ola.pub);
    ASSERT_TRUE(added && added->myPost);
    EXPECT_EQ(added->state, Person::State::waiting);
    ASSERT_EQ(ex.relay->added.size(), 1u);
    // The same post must turn up in three places: on the list entry, in the relay's registration
    // and on the card that was sent. Otherwise the other person would answer to a post the relay
    // does not know.
    EXPECT_EQ(ex.relay->added[0], std::pair(*added->myPost, u"contact"_s));
    ASSERT_EQ(ex.sender.sent.size(), 1u);
    EXPECT_EQ(ex.sender.sent[0].first.post, added->myPost);
    EXPECT_EQ(ex.sender.sent[0].first.pub, ownCard().pub);
    EXPECT_EQ(ex.sender.sent[0].second, ola);
    EXPECT_EQ(ex.host.settled.size(), 1u);
    EXPECT_FALSE(ex->message());
    EXPECT_TRUE(ex->busy().empty());
}

TEST(PeopleExchange, AFailedSendRestoresTheListAndWithdrawsThePost)
{
    Exchange ex;
    ex.sender.error = offline();
    // The entry has no post yet, so both rounds register a new one: for the person already asking
    // and for the stranger. After the failed send the first must be back as it was and the second
    // gone from the list.
    Person asking = entry(device(5, u"Ola"_s, 'O'), Person::State::asking);
    ex.host.list.list = {asking};
    const DeviceCard stranger = device(6, u"Ewa"_s, 'E');

    for (const DeviceCard& card : {asking.card, stranger}) {
        EXPECT_EQ(run(ex->addCard(card)), AddResult::done());
        EXPECT_EQ(ex.host.list.list, std::vector{asking}) << card.name.toStdString();
        EXPECT_EQ(ex->message(), SendFailure::offlineText());
        EXPECT_TRUE(ex->busy().empty());
    }
    ASSERT_EQ(ex.relay->added.size(), 2u);
    // Each round withdraws the post it registered, and the record of that withdrawal is cleared
    // once the relay has taken it.
    EXPECT_EQ(ex.relay->removed, (std::vector{ex.relay->added[0].first, ex.relay->added[1].first}));
    EXPECT_TRUE(pendingPosts(ex.secrets).empty());
}

TEST(PeopleExchange, RefusesACardTheListDoesNotTake)
{
    Exchange ex;
    const Someone ewa;
    // The proof is made first and the mailbox swapped afterwards, so the card is well formed but
    // its proof fails.
    DeviceCard forged = ewa.shortProof(device(6, u"Ewa"_s, 'E'));
    forged.box = box('F'); // the proof no longer covers the card
    const AddResult result = run(ex->addCard(forged));
    EXPECT_EQ(result, AddResult::refused(PeopleExchange::notACard()));
    EXPECT_EQ(ex->message(), u"To nie jest wizytówka Plivoka."_s);
    EXPECT_TRUE(ex.host.list.list.empty());
    EXPECT_TRUE(ex.sender.sent.empty());
}

TEST(PeopleExchange, TellsWhereAListedPersonStands)
{
    const DeviceCard ola = device(5, u"Ola"_s, 'O');
    const std::pair<Person::State, std::optional<QString>> cases[] = {
        {Person::State::waiting, u"Ola czeka, aż Cię doda."_s},
        {Person::State::added, u"Ola już jest w Twoich ludziach."_s},
        {Person::State::asking, std::nullopt},
    };
    for (const auto& [state, message] : cases) {
        Exchange ex;
        // Adding someone already listed depends on their state. Waiting and added people just
        // produce a message, while a person who is asking is accepted: the state becomes added and
        // one card goes out.
        Person listed = entry(ola, state);
        listed.myPost = post(50);
        ex.host.list.list = {listed};
        EXPECT_EQ(run(ex->addCard(ola)), AddResult::done());
        EXPECT_EQ(ex->message(), message);
        EXPECT_EQ(ex.host.list.list[0].state, Person::State::added == state || Person::State::asking == state
                                                  ? Person::State::added
                                                  : Person::State::waiting);
        EXPECT_EQ(ex.sender.sent.size(), state == Person::State::asking ? 1u : 0u);
    }
}

TEST(PeopleExchange, ALookalikeGetsNoCardUntilItsWarningIsConfirmed)
{
    Exchange ex;
    Person ania = entry(device(7, u"Ania"_s, 'A'), Person::State::added);
    ex.host.list.list = {ania};
    const DeviceCard other = device(8, u"Ania"_s, 'B');

    // The first attempt stops at the warning and sends nothing.
    const AddResult first = run(ex->addCard(other));
    EXPECT_EQ(first.which, AddResult::Case::warned);
    EXPECT_EQ(first.text, u"Ktoś podpisuje się „Ania”, ale to nie Ania z Twojej listy."_s);
    EXPECT_TRUE(ex.sender.sent.empty());

    // Seeing a warning of another person does not confirm this one.
    EXPECT_EQ(run(ex->addFound(other, Person::Warning::lookalike(u"Ola"_s))).which, AddResult::Case::warned);
    EXPECT_TRUE(ex.sender.sent.empty());

    // The warning passed in names Ania, as the entry's own does, so it counts as confirmation: the
    // card goes out and the warning is cleared.
    EXPECT_EQ(run(ex->addFound(other, Person::Warning::lookalike(u"Ania"_s))), AddResult::done());
    ASSERT_EQ(ex.sender.sent.size(), 1u);
    EXPECT_EQ(ex.sender.sent[0].second, other);
    EXPECT_FALSE(find(ex.host, other.pub)->warning);
}

TEST(PeopleExchange, ConfirmingAWarningThatFailsToSendBringsItBack)
{
    Exchange ex;
    ex.host.list.list = {entry(device(7, u"Ania"_s, 'A'), Person::State::added)};
    // This first call leaves the warned entry that the second one confirms.
    run(ex->addCard(device(8, u"Ania"_s, 'B')));
    ex.sender.error = offline();
    const AddResult result = run(ex->addFound(device(8, u"Ania"_s, 'B'), Person::Warning::lookalike(u"Ania"_s)));
    // With the send failed the outcome is warned again and not done, and the entry carries its
    // warning as before, so the question can be asked anew.
    EXPECT_EQ(result.which, AddResult::Case::warned);
    EXPECT_TRUE(find(ex.host, filled(8))->warning);
}

// The warned entry comes back with the post it already held, so the relay must keep accepting it.
TEST(PeopleExchange, AWarningThatFailsToSendLeavesThePostTheEntryHolds)
{
    Exchange ex;
    Person ania = entry(device(8, u"Ania"_s, 'B'), Person::State::added);
    // The entry already holds a post, so sending registers post(60) again instead of making
    // another. A rollback that withdrew whatever it had registered would cut off the post the
    // restored entry still uses.
    ania.myPost = post(60);
    ania.warning = Person::Warning::lookalike(u"Ania"_s);
    ex.host.list.list = {ania};
    ex.sender.error = offline();
    run(ex->addAnyway(ania.id()));
    ASSERT_EQ(ex.relay->added.size(), 1u);
    EXPECT_EQ(ex.relay->added[0].first, post(60));
    EXPECT_EQ(ex.host.list.list, std::vector{ania});
    EXPECT_TRUE(ex.relay->removed.empty());
    EXPECT_TRUE(pendingPosts(ex.secrets).empty());
}

TEST(PeopleExchange, ALockedKeychainTakesNoCard)
{
    Exchange ex;
    // An unready keychain refuses the card before anything is listed.
    ex.host.ready = false;
    EXPECT_EQ(run(ex->addCard(device(5, u"Ola"_s, 'O'))), AddResult::refused(u"Pęk kluczy jest teraz niedostępny."_s));
    EXPECT_TRUE(ex.host.list.list.empty());
}

TEST(PeopleExchange, PastedTextWithoutACard)
{
    Exchange ex;
    for (const std::optional<QString>& text :
         {std::optional<QString>{}, std::optional(u"hello"_s), std::optional(QString(9000, u'a'))}) {
        // Cleared in each round, so that the message is shown to come from this text and not from
        // the one before.
        ex->setMessage(std::nullopt);
        run(ex->addPasted(text));
        EXPECT_EQ(ex->message(), u"W schowku nie ma wizytówki Plivoka."_s);
    }
    // Surrounding spaces and line breaks do not stop a pasted card from being read.
    run(ex->addPasted(u"  "_s + device(5, u"Ola"_s, 'O').url() + u"\n"_s));
    EXPECT_EQ(ex.host.list.list.size(), 1u);
}

TEST(PeopleExchange, RecordsEveryPostOfARemovedPersonBeforeTheFirstRequest)
{
    Exchange ex;
    Person ola = entry(device(5, u"Ola"_s, 'O'), Person::State::added);
    ola.myPost = post(60);
    ola.formerPosts = {post(61), post(62)};
    ex.host.list.list = {ola};
    std::vector<std::vector<QString>> pendingAtRequest;
    // Takes a copy of the stored records at every withdrawal request. The first copy must already
    // hold all three posts, or a quit after one request would lose the others.
    ex.relay->onRemove = [&] { pendingAtRequest.push_back(pendingPosts(ex.secrets)); };
    ex.relay->removeError = offline();

    run(ex->remove(ola));
    EXPECT_TRUE(ex.host.list.list.empty());
    const std::vector all{post(60), post(61), post(62)};
    // Three requests although each fails: one failure does not end the round, and the records stay
    // for a later try.
    EXPECT_EQ(ex.relay->removed.size(), 3u);
    ASSERT_FALSE(pendingAtRequest.empty());
    EXPECT_EQ(pendingAtRequest.front(), all);
    EXPECT_EQ(ex.relay->removed, all);
    EXPECT_EQ(pendingPosts(ex.secrets), all);
}

TEST(PeopleExchange, AnOfflineRemovalIsRetriedAfterARestart)
{
    Exchange ex;
    Person ola = entry(device(5, u"Ola"_s, 'O'), Person::State::added);
    ola.myPost = post(60);
    ex.host.list.list = {ola};
    ex.relay->removeError = offline();
    run(ex->remove(ola));
    EXPECT_EQ(pendingPosts(ex.secrets), std::vector{post(60)});

    // The old exchange is destroyed before the new one is built on the same store, which leaves
    // the stored record as the link between the two runs.
    ex.exchange.reset();
    ex.relay->removeError = nullptr;
    ex.relay->removed.clear();
    ex.exchange = ex.make(ex.secrets);
    ex->refresh();
    ASSERT_TRUE(waitFor([&] { return !ex->refreshing(); }));
    EXPECT_EQ(ex.relay->removed, std::vector{post(60)});
    EXPECT_TRUE(pendingPosts(ex.secrets).empty());
    // When the last withdrawal succeeds the stored entry is removed altogether, not kept as an
    // empty list.
    EXPECT_FALSE(ex.secrets.load(u"people.pending"_s));
}

// A quit that comes as soon as the list without the person is stored still leaves their withdrawals
// written down, and the next start makes them.
TEST(PeopleExchange, APersonRemovedJustBeforeAQuitHasTheirPostsWithdrawnAtTheNextStart)
{
    Exchange ex;
    Person ola = entry(device(5, u"Ola"_s, 'O'), Person::State::added);
    ola.myPost = post(60);
    ola.formerPosts = {post(61)};
    ex.host.list.list = {ola};
    const QString pending = QString::fromLatin1(PendingPosters::storeKey);
    MemorySecretStore afterQuit;
    // Copies the records at the moment the list turns empty. Had they been written after the list,
    // there would be nothing to copy, afterQuit would stay empty and the next start would withdraw
    // no post.
    ex.host.onUpdate = [&] {
        if (const auto records = ex.secrets.load(pending); records && ex.host.list.list.empty())
            afterQuit.write(*records, pending);
    };
    ex.relay->removeError = offline(); // in place of the requests the quit cut off
    run(ex->remove(ola));
    ASSERT_TRUE(ex.host.list.list.empty());

    // Unhooked so that the second run does not copy old records into afterQuit, the store it now
    // works on.
    ex.host.onUpdate = nullptr;
    ex.exchange.reset();
    ex.relay->removeError = nullptr;
    ex.relay->removed.clear();
    ex.exchange = ex.make(afterQuit);
    ex->refresh();
    ASSERT_TRUE(waitFor([&] { return !ex->refreshing(); }));
    EXPECT_EQ(ex.relay->removed, (std::vector{post(60), post(61)}));
    EXPECT_TRUE(pendingPosts(afterQuit).empty());
}

// A record of a post that a listed person still holds belongs to a removal that never happened: a
// start drops it without asking the relay.
TEST(PeopleExchange, AStartLeavesThePostsOfListedPeopleAlone)
{
    Exchange ex;
    Person ola = entry(device(5, u"Ola"_s, 'O'), Person::State::added);
    ola.myPost = post(60);
    ex.host.list.list = {ola};
    // Two records: post(60) is still held by Ola and post(70) by nobody on the list, so just the
    // second may be withdrawn. Both are gone from the store afterwards.
    PendingPosters::save(ex.secrets,
                         {{post(60), boxKeys().box, test::server()}, {post(70), boxKeys().box, test::server()}});
    ex->refresh();
    ASSERT_TRUE(waitFor([&] { return !ex->refreshing(); }));
    EXPECT_EQ(ex.relay->removed, std::vector{post(70)});
    EXPECT_TRUE(pendingPosts(ex.secrets).empty());
}

// A stranger's card whose device key copies a listed person key shares that person's id; removing the
// stranger takes only the stranger off the list.
TEST(PeopleExchange, RemovingAnEntryLeavesTheOneThatSharesItsId)
{
    Exchange ex;
    const Someone ola;
    // The contact is pinned to Ola's person key, and the stranger's card below uses that same key
    // as its device key.
    const Person contact = entry(device(5, u"Ola"_s, 'O'), Person::State::added, pinFor(ola, {filled(5)}));
    DeviceCard copied{ola.key(), DeviceKind::iphone, u"Obcy"_s};
    copied.server = test::server();
    copied.box = box('C');
    copied.post = post(7);
    const Person stranger = entry(copied, Person::State::asking);
    // Guards the setup: if the ids differed, the removal below would pass without testing
    // anything.
    ASSERT_EQ(stranger.id(), contact.id());
    ex.host.list.list = {contact, stranger};
    run(ex->remove(stranger));
    EXPECT_EQ(ex.host.list.list, std::vector{contact});
}

// While a removal writes its withdrawals down, nothing else may give the person a post it would miss.
TEST(PeopleExchange, APersonBeingRemovedGetsNoCard)
{
    Exchange ex;
    Person ola = entry(device(5, u"Ola"_s, 'O'), Person::State::asking);
    ola.myPost = post(60);
    ex.host.list.list = {ola};
    Scope scope{[](const std::exception_ptr&) {}};
    bool removed = false;
    // The arguments go in as parameters because a coroutine copies those into its frame. Captures
    // would live in the temporary lambda, which is gone by the time the coroutine resumes.
    scope.spawn([](PeopleExchange& exchange, Person person, bool& done) -> Task<void> {
        co_await exchange.remove(std::move(person));
        done = true;
    }(*ex, ola, removed));
    // Runs against a removal that has been started. On its own, accepting a person who is asking
    // would register a post and send a card, so the empty lists below show that the removal held
    // it off.
    run(ex->accept(ola));
    ASSERT_TRUE(waitFor([&] { return removed; }));
    EXPECT_TRUE(ex.host.list.list.empty());
    EXPECT_TRUE(ex.sender.sent.empty());
    EXPECT_TRUE(ex.relay->added.empty());
    EXPECT_TRUE(ex->busy().empty());
}

TEST(PeopleExchange, ABusyPersonIsNotRemoved)
{
    Exchange ex;
    // With the relay holding the registration, addCard stays suspended and Ola stays busy for as
    // long as the test needs.
    ex.relay->hold = true;
    const DeviceCard ola = device(5, u"Ola"_s, 'O');
    Scope scope;
    scope.spawn(
        [](PeopleExchange& exchange, DeviceCard card) -> Task<void> { co_await exchange.addCard(card); }(*ex, ola));
    ASSERT_TRUE(waitFor([&] { return ex->busy().contains(ola.pub); }));
    // The person is on the list while the registration is still pending, and the removal returns
    // without touching the entry or the relay.
    run(ex->remove(ex.host.list.list[0]));
    EXPECT_EQ(ex.host.list.list.size(), 1u);
    EXPECT_TRUE(ex.relay->removed.empty());
}

TEST(PeopleExchange, ReusesAnInvitationKeyUpTo23Days)
{
    // 1'987'200 s is 23 days of 86'400 s. That age is still reused and one second more is not. An
    // age of -1 is a key made in the future, which is replaced too.
    const std::pair<std::int64_t, bool> cases[] = {{1'987'200, true}, {1'987'201, false}, {-1, false}};
    for (const auto& [age, reused] : cases) {
        Exchange ex;
        InviteKey key = InviteKey::make(server(), box('M'), at(nowSeconds - age));
        key.save(ex.secrets);
        run(ex->prepareInvite());
        ASSERT_TRUE(ex->invite()) << age;
        EXPECT_EQ(ex->invite()->post == key.post, reused) << age;
        // A reused key needs no request, while a new one is registered once, under the kind
        // "invite".
        EXPECT_EQ(ex.relay->added.size(), reused ? 0u : 1u) << age;
        if (!reused)
            EXPECT_EQ(ex.relay->added[0], std::pair(ex->invite()->post.value(), u"invite"_s));
        EXPECT_EQ(ex->inviteNearby(), ex->invite());
    }
}

TEST(PeopleExchange, AnOlderKeyKeepsTheInvitationWhenRegistrationFails)
{
    // Both keys are too old for plain reuse, so a registration is tried and fails. At 25 days the
    // old key is still offered; at 2'592'000 s, which is 30 days, it is not, and a problem is
    // reported instead.
    const std::pair<std::int64_t, bool> cases[] = {{25 * 86'400, true}, {2'592'000, false}};
    for (const auto& [age, offered] : cases) {
        Exchange ex;
        ex.relay->addError = std::make_exception_ptr(RelayAPIError(RelayAPIError::Case::unauthorized));
        InviteKey key = InviteKey::make(server(), box('M'), at(nowSeconds - age));
        key.save(ex.secrets);
        run(ex->prepareInvite());
        EXPECT_EQ(bool(ex->invite()), offered) << age;
        if (offered)
            EXPECT_EQ(ex->invite()->post, key.post);
        EXPECT_EQ(bool(ex->inviteProblem()), !offered) << age;
    }
}

TEST(PeopleExchange, ALockedKeychainGivesNoInvitation)
{
    Exchange ex;
    LockedStore locked;
    ex.exchange = ex.make(locked);
    // The store throws on every load and write, yet the error does not leave prepareInvite: it
    // ends up as the text of inviteProblem().
    run(ex->prepareInvite());
    EXPECT_FALSE(ex->invite());
    EXPECT_EQ(ex->inviteProblem(), u"Pęk kluczy jest teraz niedostępny."_s);
}

TEST(PeopleExchange, PreparationsForOneCardShareOneRegistration)
{
    Exchange ex;
    ex.relay->hold = true;
    int finished = 0;
    Scope scope;
    for (int i = 0; i < 2; ++i)
        scope.spawn([](PeopleExchange& exchange, int& finished) -> Task<void> {
            co_await exchange.prepareInvite();
            ++finished;
        }(*ex, finished));
    // Both preparations are in flight here and a single request is held. Completing it must finish
    // the two of them, the second without a request of its own.
    ASSERT_TRUE(waitFor([&] { return ex.relay->held.size() == 1; }));
    ex.relay->held[0].succeed();
    ASSERT_TRUE(waitFor([&] { return finished == 2; }));
    EXPECT_EQ(ex.relay->added.size(), 1u);
    EXPECT_TRUE(ex->invite());
}

TEST(PeopleExchange, ACardChangeDuringPreparationDropsItsOutcome)
{
    Exchange ex;
    ex.relay->hold = true;
    Scope scope;
    scope.spawn(ex->prepareInvite());
    ASSERT_TRUE(waitFor([&] { return ex.relay->held.size() == 1; }));
    // The name changes while the registration is out, so the invitation would be built on a card
    // that is no longer current. Its outcome is dropped even though the relay accepted the post.
    ex.host.own->name = u"Nowa nazwa"_s;
    ex.relay->held[0].succeed();
    ASSERT_TRUE(waitFor([&] { return scope.running() == 0; }));
    EXPECT_FALSE(ex->invite());
}

TEST(PeopleExchange, RefreshRequestsDuringAPassMakeItRunOnceMore)
{
    Exchange ex;
    Person ola = entry(device(5, u"Ola"_s, 'O'), Person::State::added);
    ola.myPost = post(60);
    ex.host.list.list = {ola};
    ex.relay->hold = true;
    ex->refresh();
    ASSERT_TRUE(waitFor([&] { return ex.relay->held.size() == 1; }));
    // Three requests during one pass are folded into a single further pass. The relay sees two
    // registrations in all, not four.
    for (int i = 0; i < 3; ++i)
        ex->refresh();
    ex.relay->held[0].succeed();
    ASSERT_TRUE(waitFor([&] { return ex.relay->held.size() == 2; }));
    ex.relay->held[1].succeed();
    ASSERT_TRUE(waitFor([&] { return !ex->refreshing(); }));
    EXPECT_EQ(ex.relay->added, (std::vector{std::pair(post(60), u"contact"_s), std::pair(post(60), u"contact"_s)}));
    EXPECT_TRUE(ex.sender.sent.empty()); // a first pass announces posts and sends no card
}

TEST(PeopleExchange, AChangedOwnCardIsSentToEveryoneAtTheNextPass)
{
    Exchange ex;
    Person ola = entry(device(5, u"Ola"_s, 'O'), Person::State::added);
    ola.myPost = post(60);
    ex.host.list.list = {ola};
    // The first pass sends nothing and sets what later cards are compared with, so the renaming
    // below is what counts as a change.
    ex->refresh();
    ASSERT_TRUE(waitFor([&] { return !ex->refreshing(); }));
    EXPECT_TRUE(ex.sender.sent.empty());

    ex.host.own->name = u"Nowy Mac"_s;
    ex->refresh();
    ASSERT_TRUE(waitFor([&] { return !ex->refreshing(); }));
    ASSERT_EQ(ex.sender.sent.size(), 1u);
    EXPECT_EQ(ex.sender.sent[0].first.name, u"Nowy Mac"_s);

    // An unchanged card is not sent again: the count stays at one after a third pass.
    ex->refresh();
    ASSERT_TRUE(waitFor([&] { return !ex->refreshing(); }));
    EXPECT_EQ(ex.sender.sent.size(), 1u);
}

TEST(PeopleExchange, AnswersOnlyAddedAndRenewedPeople)
{
    const Person ola = [] {
        Person person = entry(device(5, u"Ola"_s, 'O'), Person::State::added);
        person.myPost = post(60);
        return person;
    }();
    const std::pair<CardOutcome, bool> cases[] = {
        {CardOutcome::of(CardOutcome::Case::added, ola), true},
        {CardOutcome::of(CardOutcome::Case::renewed, ola), true},
        {CardOutcome::of(CardOutcome::Case::updated, ola), false},
        {CardOutcome::of(CardOutcome::Case::asking, ola), false},
        {CardOutcome::ignored(), false},
    };
    for (const auto& [outcome, answered] : cases) {
        Exchange ex;
        // apply() returns whether it answers, while the card itself goes out afterwards. The test
        // therefore waits until nobody is busy before it counts, and for an unanswered outcome
        // that holds at once.
        EXPECT_EQ(ex->apply(outcome), answered);
        ASSERT_TRUE(waitFor([&] { return ex->busy().empty(); }));
        EXPECT_EQ(ex.sender.sent.size(), answered ? 1u : 0u);
    }
}
