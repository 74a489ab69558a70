/*
 * Runs a name keeper against a scripted directory, recorded find posters and test stores, and
 * checks what ends up in the own record, on the signed card and in the calls sent out. The
 * directory takes one queued answer per call, so a test prepares a refusal, or a side effect in
 * the middle of a call, before it runs the keeper. The fixture ties both fakes to one person
 * keeper and one manual clock. Later tests also give the name keeper a function that runs its
 * steps, either to catch store calls made outside a step or to run each step on a keeper read
 * afresh from the stores. In those, a second keeper signs into the same card while a directory
 * call is under way, and its change must survive.
 */
#include "kit/ownid/NameKeeper.h"

#include "kit/identity/NameProof.h"
#include "kit/ownid/NameDirectoryError.h"
#include "platform/HttpError.h"

#include "tests/kit/ownid/OwnTesting.h"
#include "tests/support/Wait.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <deque>

namespace plivok {
namespace {

using namespace test;
using Case = NameDirectoryError::Case;
using CheckCase = NameCheck::Case;

// Both the directory's server and the server the box lives on. A claim needs the two to match, and
// the port is part of the match.
const UrlText relayServer = *UrlText::parse(u"https://relay.example");

/// A directory that answers from a script and remembers what it was asked. An empty script succeeds.
class ScriptedDirectory final : public NameDirectoring {
public:
    using Answer = std::function<void()>; // throws to refuse

    // One claim or update as it was sent. A find of nullopt means the call said nothing about the
    // poster, which the tests tell apart from a call that names a post.
    struct Sent {
        SignedPersonCard card;
        std::optional<QString> find;
    };

    // Keeps a reference to the clock, so the clock must be declared before the directory and
    // outlive it.
    explicit ScriptedDirectory(const Clock& clock) : clock_(clock) {}

    const UrlText& server() const override { return server_; }

    // Notes the handle before the script runs, so a question that ends in a refusal still counts
    // as asked.
    Task<bool> isFree(QString handle, QString) override
    {
        asked.push_back(handle);
        next(freeAnswers);
        co_return free;
    }
    // The attempt is recorded before the script can refuse it, so claims counts retries too. The
    // card must verify and carry a handle, since both are dereferenced for the proof.
    Task<QByteArray> claim(SignedPersonCard card, std::optional<QString> find, PersonIdentity key, QString) override
    {
        claims.push_back({card, find});
        next(claimAnswers);
        co_return proofFor(*card.verified()->handle, key);
    }
    Task<QByteArray> update(SignedPersonCard card, std::optional<QString> find, PersonIdentity) override
    {
        updates.push_back({card, find});
        next(updateAnswers);
        co_return QByteArray();
    }
    Task<QByteArray> renewProof(QString handle, PersonIdentity key, WallTime) override
    {
        ++renewals;
        // Parks the call until the test completes held, so that other maintenance runs can come in
        // while this one is under way. The renewal has already been counted by then.
        if (holdRenewal)
            co_await suspend<void>([this](Completion<void> done) { held = std::move(done); });
        next(renewAnswers);
        co_return proofFor(handle, key);
    }
    Task<void> release(QString, PersonIdentity, WallTime) override
    {
        ++releases;
        next(releaseAnswers);
        co_return;
    }

    // The expiry is counted from the clock at the moment of the call, so a proof renewed 60
    // seconds later expires 60 seconds later. With signProofs off the result is filler that the
    // keeper does not take as a proof.
    QByteArray proofFor(const QString& handle, const PersonIdentity& key) const
    {
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
        return signProofs ? nameProof(handle, key.publicKey(), now + NameProof::lifetime) : QByteArray(72, 'x');
    }

    // Takes the answer off the queue before running it: a refusal leaves by exception and would
    // otherwise meet the next call as well. An answer that returns lets the call succeed, so a
    // script can also change something while the keeper is waiting.
    static void next(std::deque<Answer>& script)
    {
        if (script.empty())
            return;
        const Answer answer = std::move(script.front());
        script.pop_front();
        answer();
    }

    // Open to the tests, so that one can move the directory to another server than the box's.
    UrlText server_ = relayServer;
    bool free = true;
    bool signProofs = true;
    bool holdRenewal = false;
    Completion<void> held;
    std::deque<Answer> freeAnswers, claimAnswers, updateAnswers, renewAnswers, releaseAnswers;
    std::vector<QString> asked;
    std::vector<Sent> claims, updates;
    int renewals = 0;
    int releases = 0;

private:
    const Clock& clock_;
};

ScriptedDirectory::Answer refuse(Case which)
{
    return [which] { throw NameDirectoryError(which); };
}

/// Every relay's posters in one list: "add POST BOX" and "remove POST BOX", failures included.
class RecordingPosters final : public PosterRegistry {
public:
    // Logs the call before it can fail and adds to live only on success. So calls counts attempts,
    // while live holds the posters that still stand.
    Task<void> addPoster(QString post, QString kind, QString box, QString) override
    {
        EXPECT_EQ(kind, u"find");
        calls.push_back(u"add "_qs + post + u' ' + box);
        if (failAdds)
            throw HttpError(HttpError::Code::offline, {});
        live.push_back(post);
        co_return;
    }
    // A failed removal leaves the post in live. Removing a post that was never added succeeds,
    // because the erase then finds nothing.
    Task<void> removePoster(QString post, QString box, QString) override
    {
        calls.push_back(u"remove "_qs + post + u' ' + box);
        if (failRemoves)
            throw HttpError(HttpError::Code::offline, {});
        std::erase(live, post);
        co_return;
    }

    bool failAdds = false;
    bool failRemoves = false;
    std::vector<QString> calls;
    std::vector<QString> live;
};

// The order of the members matters: person is built from the stores and the clock, and keeper from
// person, directory and the clock, so each comes after what it uses.
struct NameKeeperTest : ::testing::Test {
    ManualClock clock{at(startSecond)};
    FlakySharedStore shared;
    FlakySecretStore local;
    PersonKeeper person{shared, local, PersonKeeper::Role::creates, clock};
    ScriptedDirectory directory{clock};
    std::shared_ptr<RecordingPosters> posters = std::make_shared<RecordingPosters>();
    // Hands out the same registry whatever server is asked for, so one list sees every poster
    // call.
    NameKeeper keeper{person, directory, [this](const UrlText&) { return posters; }, trustedKeys(), clock};
    PersonCard::Device entry = device(1, DeviceKind::iphone);
    BoxKeys box{Base64Url::encode(QByteArray(16, 'b')), Base64Url::encode(QByteArray(32, 'r')),
                Base64Url::encode(QByteArray(32, 'o'))};

    // Creates the identity and the first card. The helpers below dereference both without asking,
    // so they rely on this having run.
    NameKeeperTest() { person.update(entry, u"Ala"_qs); }

    void advance(std::int64_t seconds) { clock.advance(std::chrono::seconds{seconds}); }
    std::int64_t now() const
    {
        return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
    }
    Key32 personKey() const { return person.identity()->publicKey(); }

    void claim(const char16_t* typed = u"kot", bool withPlace = true)
    {
        run(keeper.claim(QString::fromUtf16(typed), u"token"_qs, withPlace ? std::optional{box} : std::nullopt,
                         withPlace ? std::optional{relayServer} : std::nullopt));
    }
    // Gives the case of the refusal, or nullopt when the claim went through. Any other kind of
    // exception escapes and fails the test, so this also checks that the keeper reports its
    // failures as directory errors.
    std::optional<Case> claimFails(const char16_t* typed = u"kot")
    {
        try {
            claim(typed);
        } catch (const NameDirectoryError& error) {
            return error.which();
        }
        return std::nullopt;
    }
    bool maintain() { return run(keeper.maintain(box, relayServer)); }
    // Needs a readable proof on record, as both the proof and its expiry are dereferenced.
    std::int64_t proofExpiry() const { return *NameProof::expiry(*person.own()->proof); }

    /// The own card as another own device would sign it later: a higher seq.
    SignedPersonCard newerCard(std::int64_t bySeq) const
    {
        PersonCard card = *person.card();
        card.seq += bySeq;
        // The name marks this card: finding it later shows that the keeper built on the newer card
        // and not on its own. The handle and the devices are copied from the current card.
        card.name = u"Inny"_qs;
        return SignedPersonCard::sign(card, *person.identity());
    }
};

TEST_F(NameKeeperTest, Checks)
{
    const auto check = [&](const char16_t* typed, std::optional<UrlText> server = std::nullopt) {
        return run(keeper.check(QString::fromUtf16(typed), u"token"_qs, std::move(server)));
    };
    // These three are settled without the directory. The first is empty once the blanks and the @
    // are gone, the second has only two characters, and the third is long enough but holds a
    // hyphen.
    EXPECT_EQ(check(u"  @ \n"), NameCheck::of(CheckCase::empty));
    EXPECT_EQ(check(u"ab"), NameCheck::refused(Handle::Problem::length));
    EXPECT_EQ(check(u"k-t"), NameCheck::refused(Handle::Problem::characters));
    EXPECT_TRUE(directory.asked.empty());

    // Blanks and the @ are dropped and the letters lowered before the question goes out, so the
    // directory sees kot.
    EXPECT_EQ(check(u" @Kot "), NameCheck::of(CheckCase::free));
    EXPECT_EQ(directory.asked, std::vector{u"kot"_qs});
    EXPECT_EQ(check(u"kot", UrlText::parse(u"https://relay.example:8443")), NameCheck::of(CheckCase::offline));
    EXPECT_EQ(directory.asked.size(), 1u) << "another port is another server, never asked";

    // A cancelled request leaves the check at checking, while being offline and being rate limited
    // both show as offline. A name the directory calls bad is shown like one refused here for its
    // characters.
    const std::pair<ScriptedDirectory::Answer, NameCheck> answers[] = {
        {[] {}, NameCheck::of(CheckCase::taken)},
        {[] { throw HttpError(HttpError::Code::cancelled, {}); }, NameCheck::of(CheckCase::checking)},
        {[] { throw HttpError(HttpError::Code::offline, {}); }, NameCheck::of(CheckCase::offline)},
        {refuse(Case::badName), NameCheck::refused(Handle::Problem::characters)},
        {refuse(Case::rateLimited), NameCheck::of(CheckCase::offline)},
    };
    // The first row's answer does nothing, so this false gets through and reads as taken. The
    // other rows throw before the value is reached.
    directory.free = false;
    for (const auto& [answer, expected] : answers) {
        directory.freeAnswers = {answer};
        EXPECT_EQ(check(u"lis"), expected);
    }

    claim(u"ala");
    directory.asked.clear();
    // Each of these counts as the own name ala: case and separators are ignored, and 1 and i pass
    // for l. The directory would still answer taken here, so a result of free shows that the
    // keeper decided by itself.
    for (const char16_t* lookalike : {u"ALA", u"a.la", u"a_1a", u"@aia"})
        EXPECT_EQ(check(lookalike), NameCheck::of(CheckCase::free)) << QString::fromUtf16(lookalike).toStdString();
    EXPECT_TRUE(directory.asked.empty());
}

TEST_F(NameKeeperTest, ClaimRecordsTheNameItsProofAndAFindPoster)
{
    claim(u" @Kot");
    ASSERT_EQ(directory.claims.size(), 1u);
    const auto& sent = directory.claims.front();
    EXPECT_EQ(sent.card.verified()->handle, u"kot"_qs);
    ASSERT_EQ(posters->live.size(), 1u);
    // The claim names the post of a poster that is already up, so the poster has to be added
    // before the directory is asked.
    EXPECT_EQ(sent.find, posters->live.front());

    const OwnPerson& own = *person.own();
    EXPECT_EQ(own.handle, u"kot"_qs);
    EXPECT_EQ(own.changed, now());
    // listed holds the seq of the card the directory has. Maintenance compares by it, so it must
    // match the card that was sent.
    EXPECT_EQ(own.listed, person.card()->seq);
    EXPECT_EQ(own.find->post, posters->live.front());
    EXPECT_EQ(own.find->box, box.box);
    EXPECT_EQ(person.card()->handle, u"kot"_qs);
    EXPECT_EQ(keeper.verifiedHandle(), u"kot"_qs);
    // The free function reaches the same answer from the person keeper alone, given the trusted
    // keys and the time to check the proof against.
    EXPECT_EQ(verifiedHandle(person, trustedKeys(), clock.now()), u"kot"_qs);
    EXPECT_EQ(person.findKeys(), std::vector{*own.find});
    EXPECT_EQ(person.listedCard(*person.identity())->seq, person.card()->seq);

    // The wait runs from changed. One second before its end the answer is still a time, now + 1,
    // and at the very second it ends there is nothing left to wait for.
    EXPECT_EQ(keeper.nextChange(), at(now() + NameKeeper::changeInterval));
    advance(NameKeeper::changeInterval - 1);
    EXPECT_EQ(keeper.nextChange(), at(now() + 1));
    advance(1);
    EXPECT_FALSE(keeper.nextChange());
}

TEST_F(NameKeeperTest, EveryFailingClaimRemovesThePosterItMade)
{
    // calls is how many times the claim is sent before the keeper gives up, and thrown is what the
    // caller gets in the end.
    struct Row {
        const char* what;
        std::deque<ScriptedDirectory::Answer> answers;
        std::size_t calls;
        Case thrown;
    };
    Row rows[] = {
        {"taken", {refuse(Case::taken)}, 1, Case::taken},
        {"stale with no card", {refuse(Case::stale)}, 1, Case::unavailable},
        {"stale with an older card", {}, 1, Case::unavailable},
        {"stale three times", {}, 3, Case::unavailable},
    };
    // The own card from before any claim, so it is not newer than the card being claimed with.
    // There is nothing to build on, and the keeper stops after one call.
    const SignedPersonCard older = *person.own()->card;
    rows[2].answers = {[older] { throw NameDirectoryError::stale(older); }};
    // Each card is signed when the directory is called, counted from the own card as it is then.
    // The steps of 10, 20 and 30 keep every answer newer than the attempt it refuses, so only the
    // limit of three ends the claim.
    for (int i = 0; i < 3; ++i)
        rows[3].answers.push_back(
            [this, i] { throw NameDirectoryError::stale(newerCard(std::int64_t{10} * (i + 1))); });

    for (Row& row : rows) {
        directory.claims.clear();
        posters->calls.clear();
        directory.claimAnswers = std::move(row.answers);
        EXPECT_EQ(claimFails(), row.thrown) << row.what;
        EXPECT_EQ(directory.claims.size(), row.calls) << row.what;
        EXPECT_TRUE(posters->live.empty()) << row.what;
        // One add and one remove, also in the row with three attempts: the poster is made once per
        // claim and kept across the retries.
        EXPECT_EQ(posters->calls.size(), 2u) << row.what;
        EXPECT_FALSE(person.own()->handle) << row.what;
    }

    directory.claims.clear();
    // The registry throws an HttpError, but the caller sees unavailable, since the keeper turns it
    // into a directory error.
    posters->failAdds = true;
    EXPECT_EQ(claimFails(), Case::unavailable);
    EXPECT_TRUE(directory.claims.empty()) << "a claim whose poster failed is never sent";
}

TEST_F(NameKeeperTest, StaleClaimWithANewerOwnCardIsSentAgainOnTopOfIt)
{
    // If the own card has seq n, this one has n + 5. The second attempt must go above n + 5, keep
    // this card's name and add the handle; sending the first card again would only be refused once
    // more.
    const SignedPersonCard newer = newerCard(5);
    directory.claimAnswers = {[newer] { throw NameDirectoryError::stale(newer); }};
    claim();
    ASSERT_EQ(directory.claims.size(), 2u);
    const PersonCard second = *directory.claims[1].card.verified();
    EXPECT_GT(second.seq, newer.verified()->seq);
    EXPECT_EQ(second.name, u"Inny"_qs);
    EXPECT_EQ(second.handle, u"kot"_qs);
    EXPECT_EQ(person.own()->handle, u"kot"_qs);
}

TEST_F(NameKeeperTest, ClaimWhoseProofFailsKeepsTheNameWithoutIt)
{
    // The directory has accepted the claim by the time the proof turns out to be unusable. The
    // name is therefore recorded although the caller gets an error, and a missing proof counts as
    // due, so maintenance can fetch one.
    directory.signProofs = false;
    EXPECT_EQ(claimFails(), Case::unavailable);
    EXPECT_EQ(person.own()->handle, u"kot"_qs);
    EXPECT_FALSE(person.own()->proof);
    // Having the handle on record is not enough: without a proof it does not count as verified.
    EXPECT_FALSE(keeper.verifiedHandle());
}

TEST_F(NameKeeperTest, ClaimRefusesBeforeAskingWhenItCannot)
{
    // A single letter is too short to be a handle, so this fails as a bad name whatever the
    // directory would say.
    EXPECT_EQ(claimFails(u"A"), Case::badName);
    // The box lives on the relay and the directory is now elsewhere. The mismatch is found before
    // a poster is put up, so there is nothing to take down.
    directory.server_ = *UrlText::parse(u"https://names.example");
    EXPECT_EQ(claimFails(), Case::unavailable);
    EXPECT_TRUE(directory.claims.empty());
    EXPECT_TRUE(posters->calls.empty());

    PersonKeeper receiving{shared, local, PersonKeeper::Role::receives, clock};
    receiving.update(entry, u"Ala"_qs);
    NameKeeper other{receiving, directory, [this](const UrlText&) { return posters; }, trustedKeys(), clock};
    EXPECT_THROW(run(other.claim(u"kot"_qs, {}, box, relayServer)), NameDirectoryError);
}

TEST_F(NameKeeperTest, ReleaseClearsTheNameEvenWhenTheDirectoryForgotIt)
{
    // The second round claims again with no time passed, although the release has just set
    // changed, and the claim goes through.
    for (const bool forgotten : {false, true}) {
        claim();
        // A directory that no longer knows the name has nothing left to release, so notFound ends
        // like a success.
        if (forgotten)
            directory.releaseAnswers = {refuse(Case::notFound)};
        run(keeper.release());
        const OwnPerson& own = *person.own();
        EXPECT_FALSE(own.handle || own.proof || own.listed || own.find);
        // The time of the change outlives the name, unlike the four fields above.
        EXPECT_TRUE(own.changed);
        EXPECT_FALSE(person.card()->handle);
        EXPECT_FALSE(person.listedCard(*person.identity()));
    }
    claim();
    // Any cleanup here would be wrong, because after this refusal the directory still lists the
    // name. The record stays as it was and the release can be tried again.
    directory.releaseAnswers = {refuse(Case::rateLimited)};
    EXPECT_THROW(run(keeper.release()), NameDirectoryError);
    EXPECT_EQ(person.own()->handle, u"kot"_qs);
}

TEST_F(NameKeeperTest, AdoptsOnlyAFreshProofForTheOwnKey)
{
    const std::int64_t expiry = now() + NameProof::lifetime;
    const QByteArray proof = nameProof(u"kot"_qs, personKey(), expiry);
    // Without a key, or with somebody else's, the proof is not taken up, even though it was made
    // for the own key.
    EXPECT_FALSE(keeper.adopt(u"kot"_qs, proof, std::nullopt));
    EXPECT_FALSE(keeper.adopt(u"kot"_qs, proof, keyOf(9)));
    // The proof covers this very spelling, so it is the capital letter that is refused: a handle
    // must come in its lowered form. In the next line the handle is well formed but is not the one
    // the proof covers.
    EXPECT_FALSE(keeper.adopt(u"Kot"_qs, nameProof(u"Kot"_qs, personKey(), expiry), personKey()));
    EXPECT_FALSE(keeper.adopt(u"lis"_qs, proof, personKey()));
    // A proof is issued one lifetime before it expires, so expiry - 1 puts the issue one second
    // before the card was signed. The proof accepted next was issued in the same second as the
    // card, which is just enough.
    EXPECT_FALSE(keeper.adopt(u"kot"_qs, nameProof(u"kot"_qs, personKey(), expiry - 1), personKey()))
        << "issued before the card was signed";

    EXPECT_TRUE(keeper.adopt(u"kot"_qs, proof, personKey()));
    EXPECT_EQ(person.card()->handle, u"kot"_qs);
    EXPECT_EQ(keeper.verifiedHandle(), u"kot"_qs);
    // The same proof a second time changes nothing, and the result tells whether something
    // changed.
    EXPECT_FALSE(keeper.adopt(u"kot"_qs, proof, personKey()));

    advance(60);
    // The clock has moved by 60 too, so this proof was issued now. accept wants the recorded
    // handle and a later proof than the stored one: the old proof fails on the second, the one for
    // lis on the first.
    const QByteArray later = nameProof(u"kot"_qs, personKey(), expiry + 60);
    EXPECT_FALSE(keeper.accept(proof));
    EXPECT_FALSE(keeper.accept(nameProof(u"lis"_qs, personKey(), expiry + 60)));
    EXPECT_TRUE(keeper.accept(later));
    EXPECT_EQ(person.own()->proof, later);
}

TEST_F(NameKeeperTest, AdoptAndAcceptAskNoDeviceEntryButOnlyReportWhatWasStored)
{
    const std::int64_t expiry = now() + NameProof::lifetime;
    ASSERT_TRUE(keeper.adopt(u"kot"_qs, nameProof(u"kot"_qs, personKey(), expiry), personKey()));

    // Another keeper over the same stores that has read the identity but was given no device entry.
    PersonKeeper restored{shared, local, PersonKeeper::Role::creates, clock};
    // Reads the identity, the card and the record from the stores without leaving a device entry
    // behind, as the assertions below confirm.
    restored.refresh(entry, u"Ala"_qs, false);
    ASSERT_TRUE(restored.identity() && restored.card() && restored.own());
    ASSERT_FALSE(restored.lastDevice());
    NameKeeper bare{restored, directory, [this](const UrlText&) { return posters; }, trustedKeys(), clock};

    advance(60);
    // A good proof for the own key and name, newer than the stored one. The refusals that follow
    // therefore come from the missing device entry and not from the proof.
    const QByteArray later = nameProof(u"kot"_qs, personKey(), expiry + 60);
    EXPECT_FALSE(bare.accept(later)) << "nothing can be stored without the device entry";
    EXPECT_FALSE(bare.adopt(u"kot"_qs, later, personKey()));
    EXPECT_FALSE(bare.adopt(u"lis"_qs, nameProof(u"lis"_qs, personKey(), expiry + 60), personKey()))
        << "re-signing needs the device entry";
    // A result of false has to mean an unchanged record, so the old proof and the old handle are
    // checked as well.
    EXPECT_NE(restored.own()->proof, later);
    EXPECT_EQ(restored.card()->handle, u"kot"_qs);
}

TEST_F(NameKeeperTest, ProofIsDueAWeekAfterIssue)
{
    // Seconds left until expiry, and whether renewal is due. 23 days are 1,987,200 seconds: with
    // exactly that much left the proof is due, with one second more it is not.
    const std::pair<std::int64_t, bool> rows[] = {
        {23 * 86'400 + 1, false},
        {23 * 86'400, true},
        {NameProof::lifetime, false},
    };
    for (const auto& [left, due] : rows)
        EXPECT_EQ(keeper.proofDue(nameProof(u"kot"_qs, personKey(), now() + left)), due) << left;
    // No proof and bytes that cannot be read as one are due at once, so a name left without a
    // proof gets one on the next run.
    EXPECT_TRUE(keeper.proofDue(std::nullopt));
    EXPECT_TRUE(keeper.proofDue(QByteArray(71, 'x')));
}

// result stays empty until the task ends, which tells a run still under way from one that returned
// false. It is written through a reference and has to outlive the coroutine.
Task<void> noting(Task<bool> task, std::optional<bool>& result)
{
    result = co_await std::move(task);
}

TEST_F(NameKeeperTest, MaintenanceRenewsTheProofAndFoldsRunsTogether)
{
    claim();
    const std::int64_t first = proofExpiry();
    // Right after a claim both the proof and the listed card are current, so maintenance has
    // nothing to do and returns false.
    EXPECT_FALSE(maintain());
    EXPECT_EQ(directory.renewals, 0);

    advance(NameProof::renewAfter);
    directory.holdRenewal = true;
    Scope scope;
    std::optional<bool> changed;
    scope.spawn(noting(keeper.maintain(box, relayServer), changed));
    ASSERT_TRUE(waitFor([&] { return directory.held.waiting(); }));
    // Both calls come in during the held run. They return false at once instead of starting a
    // renewal of their own, and the running one makes another pass for them.
    EXPECT_FALSE(run(keeper.maintain(std::nullopt, std::nullopt)));
    EXPECT_FALSE(run(keeper.maintain(box, relayServer)));
    // Cleared before the held call goes on, so a second renewal would run through and show in the
    // count instead of parking the run again.
    directory.holdRenewal = false;
    directory.held.succeed();
    ASSERT_TRUE(waitFor([&] { return changed.has_value(); }));
    EXPECT_TRUE(*changed);
    EXPECT_EQ(directory.renewals, 1) << "the extra pass finds the proof renewed";
    // The new proof was issued renewAfter seconds after the first, so its expiry lies exactly that
    // much later.
    EXPECT_EQ(proofExpiry(), first + NameProof::renewAfter);
}

TEST_F(NameKeeperTest, CardIsRepublishedOnlyWhileTheDirectoryIsBehind)
{
    claim();
    // Settles the poster side first, so that the updates counted below come from the card alone.
    run(keeper.setFindable(false, box, relayServer));
    directory.updates.clear();
    EXPECT_FALSE(maintain());
    EXPECT_TRUE(directory.updates.empty()) << "the listed card is current";

    for (const std::int64_t age : {300, 301}) {
        directory.updates.clear();
        // Signs a new card, which leaves listed behind the card's seq. That gap is what makes
        // maintenance publish.
        person.rename(u"Ola"_qs);
        const SignedPersonCard own = *person.own()->card;
        advance(age);
        maintain();
        ASSERT_EQ(directory.updates.size(), 1u) << age;
        EXPECT_FALSE(directory.updates[0].find) << age;
        // A card that is 300 seconds old goes out as it stands. At 301 it is signed again first,
        // so the card sent is no longer equal to the one held before.
        EXPECT_EQ(directory.updates[0].card == own, age == 300) << age;
        // When the card was signed again, listed has to follow the new seq; with the old one the
        // next run would publish once more for nothing.
        EXPECT_EQ(person.own()->listed, person.card()->seq) << age;
        person.rename(u"Ala"_qs); // the next row changes the card again
        clock.advance(std::chrono::seconds{1});
        maintain();
    }
}

TEST_F(NameKeeperTest, StalePublicationTakesUpTheNewerOwnCard)
{
    claim();
    directory.updates.clear();
    const SignedPersonCard newer = newerCard(3);
    // The first update is refused with a card three ahead. The keeper takes that card up, signs
    // above it and sends the result, which makes two updates.
    directory.updateAnswers = {[newer] { throw NameDirectoryError::stale(newer); }};
    run(keeper.publishCard(QString(), {}));
    ASSERT_EQ(directory.updates.size(), 2u);
    EXPECT_EQ(person.card()->name, u"Inny"_qs);
    EXPECT_GT(person.card()->seq, newer.verified()->seq);
    EXPECT_EQ(person.own()->listed, person.card()->seq);

    directory.updates.clear();
    for (int i = 0; i < 3; ++i)
        directory.updateAnswers.push_back(
            [this, i] { throw NameDirectoryError::stale(newerCard(std::int64_t{10} * (i + 1))); });
    // Publishing has the same limit of three attempts as claiming, after which the error reaches
    // the caller.
    EXPECT_THROW(run(keeper.publishCard(QString(), {})), NameDirectoryError);
    EXPECT_EQ(directory.updates.size(), 3u);
}

TEST_F(NameKeeperTest, FindabilitySwitch)
{
    claim();
    // A copy, because the switch below clears the key in the record.
    const FindKey first = *person.own()->find;
    run(keeper.setFindable(false, box, relayServer));
    EXPECT_EQ(directory.updates.back().find, u""_qs);
    EXPECT_FALSE(person.own()->find);
    EXPECT_FALSE(keeper.findable());
    EXPECT_TRUE(posters->live.empty());
    EXPECT_TRUE(person.findKeys().empty());

    run(keeper.setFindable(true, box, relayServer));
    ASSERT_EQ(posters->live.size(), 1u);
    // Switching on makes a fresh key: the old post was taken down and is not used again.
    EXPECT_NE(posters->live.front(), first.post);
    EXPECT_EQ(directory.updates.back().find, posters->live.front());
    EXPECT_TRUE(keeper.findable());

    // Another device is the main one now: switching on only republishes the key there is.
    const std::size_t calls = posters->calls.size();
    person.withEdit([](PersonCard& card) {
        card.devices.push_back(device(7));
        card.main = keyOf(7);
        return true;
    });
    ASSERT_FALSE(person.isMainDevice());
    run(keeper.setFindable(true, box, relayServer));
    EXPECT_EQ(directory.updates.back().find, person.own()->find->post);
    // Adding or removing a poster would show up here, so an equal count proves that the existing
    // one was left alone.
    EXPECT_EQ(posters->calls.size(), calls);
}

TEST_F(NameKeeperTest, RetiringFindKeys)
{
    claim();
    const FindKey current = *person.own()->find;
    // Lies in another box than the one given below, while stuck lies in that box. Neither is the
    // key in use.
    const FindKey elsewhere{BoxKeys::random256(), relayServer, Base64Url::encode(QByteArray(16, 'z'))};
    const FindKey stuck{BoxKeys::random256(), relayServer, box.box};
    person.storeFindKeys({current, elsewhere, stuck});
    posters->calls.clear();
    posters->failRemoves = true;
    run(keeper.retireFindKeys(NameKeeper::Place{box, relayServer}));
    // Only stuck is asked for: current is still in use, and elsewhere is not in this box, so no
    // removal is tried for it.
    EXPECT_EQ(posters->calls, std::vector{u"remove "_qs + stuck.post + u' ' + box.box});
    // elsewhere is dropped from the list without a call. stuck stays because its removal failed,
    // and that is what lets the next run try again.
    EXPECT_EQ(person.findKeys(), (std::vector{current, stuck}));

    posters->failRemoves = false;
    run(keeper.retireFindKeys(NameKeeper::Place{box, relayServer}));
    EXPECT_EQ(person.findKeys(), std::vector{current});
    EXPECT_EQ(person.own()->find, current);
}

/// Stores that count every call made of them while no step of the name keeper is running.
struct GuardedStores {
    // True while a step runs, and also while a test sets up or reads the stores by itself. A call
    // made with it false adds one to outside.
    bool open = true;
    int outside = 0;

    class Shared final : public SharedStore {
    public:
        explicit Shared(GuardedStores& guard) : guard_(guard) {}
        // The comma runs note first and then returns what the inner store gives. Every method here
        // has to do the same, or its calls would go uncounted.
        std::optional<QByteArray> read(const QString& key) const override { return note(), inner_.read(key); }
        void write(const QByteArray& value, const QString& key) override { note(), inner_.write(value, key); }
        void remove(const QString& key) noexcept override { note(), inner_.remove(key); }
        std::vector<QString> keys(QStringView prefix) const override { return note(), inner_.keys(prefix); }

    private:
        // May be const although it changes the count, since the count lives behind a reference.
        // The const reads of the store need that.
        void note() const { guard_.outside += guard_.open ? 0 : 1; }
        GuardedStores& guard_;
        MemorySharedStore inner_;
    };
    class Secret final : public SecretStore {
    public:
        explicit Secret(GuardedStores& guard) : guard_(guard) {}
        std::optional<QByteArray> load(const QString& key) const override { return note(), inner_.load(key); }
        void write(const QByteArray& value, const QString& key) override { note(), inner_.write(value, key); }
        void remove(const QString& key) noexcept override { note(), inner_.remove(key); }

    private:
        void note() const { guard_.outside += guard_.open ? 0 : 1; }
        GuardedStores& guard_;
        MemorySecretStore inner_;
    };

    // Both stores point back at this object, so it must not be copied or moved: a copy's stores
    // would go on counting in the original.
    Shared shared{*this};
    Secret secret{*this};
};

// Given a place for its steps over the stores, the keeper asks the stores nowhere else: not while it
// claims, switches findability off and on, keeps the name up, retires keys or releases the name.
TEST(NameKeeperSteps, EveryCallOfTheStoresIsMadeInsideAStep)
{
    ManualClock clock{at(startSecond)};
    GuardedStores guard;
    PersonKeeper person{guard.shared, guard.secret, PersonKeeper::Role::creates, clock};
    person.update(device(1, DeviceKind::iphone), u"Ala"_qs);
    ScriptedDirectory directory{clock};
    auto posters = std::make_shared<RecordingPosters>();
    int steps = 0;
    NameKeeper keeper{person,
                      directory,
                      [&](const UrlText&) { return posters; },
                      trustedKeys(),
                      clock,
                      [&](NameKeeper::Step step) -> Task<void> {
                          ++steps;
                          guard.open = true;
                          // Closes the stores on the way out, also when the step throws, so a
                          // failed step cannot hide later calls from the count.
                          const auto closed = qScopeGuard([&] { guard.open = false; });
                          step(person);
                          co_return;
                      }};
    const BoxKeys box{Base64Url::encode(QByteArray(16, 'b')), Base64Url::encode(QByteArray(32, 'r')),
                      Base64Url::encode(QByteArray(32, 'o'))};
    // The setup above needed the stores. From here on each call outside a step counts.
    guard.open = false;

    // The directory holds a newer own card: the claim is replayed onto it.
    PersonCard newer = *person.card();
    newer.seq += 3;
    directory.claimAnswers = {
        [stale = SignedPersonCard::sign(newer, *person.identity())] { throw NameDirectoryError::stale(stale); }};
    run(keeper.claim(u"kot"_qs, u"token"_qs, box, relayServer));
    ASSERT_EQ(directory.claims.size(), 2u);
    // Read with the stores closed, here and below, which works because own and card answer from
    // what the keeper holds in memory.
    EXPECT_EQ(person.own()->handle, u"kot"_qs);
    run(keeper.setFindable(false, box, relayServer));
    run(keeper.setFindable(true, box, relayServer));
    const FindKey stuck{BoxKeys::random256(), relayServer, box.box};
    // Opened by hand for the test's own writes, which are not the keeper's and must not count.
    guard.open = true;
    // stuck was never put up as a poster, but the registry accepts its removal all the same, so
    // the keeper can retire it.
    person.storeFindKeys({*person.own()->find, stuck});
    person.rename(u"Ola"_qs);
    // A week on the proof is renewed, and the directory answers the publication with a newer own card.
    clock.advance(std::chrono::seconds{NameProof::renewAfter});
    PersonCard elsewhere = *person.card();
    elsewhere.seq += 5;
    elsewhere.name = u"Inny"_qs;
    directory.updateAnswers = {
        [stale = SignedPersonCard::sign(elsewhere, *person.identity())] { throw NameDirectoryError::stale(stale); }};
    guard.open = false;
    const auto published = directory.updates.size();
    (void)run(keeper.maintain(box, relayServer));
    EXPECT_EQ(directory.renewals, 1);
    // Two more updates: the one refused as stale, and the one sent on top of the newer card.
    EXPECT_EQ(directory.updates.size(), published + 2);
    EXPECT_GT(person.card()->seq, elsewhere.seq) << "the newer card was taken up";
    EXPECT_EQ(person.own()->listed, person.card()->seq) << "and published";
    guard.open = true;
    EXPECT_EQ(person.findKeys(), std::vector{*person.own()->find}) << "the stuck key was retired";
    guard.open = false;
    run(keeper.release());
    EXPECT_FALSE(person.own()->handle);

    // Without this the zero below would prove little, as a keeper that never used the step
    // function could pass for other reasons.
    EXPECT_GT(steps, 0);
    EXPECT_EQ(guard.outside, 0);
}

// The owner switched to another identity while the directory was asked: what the publication would
// record for the old card never lands on the new identity's record.
TEST_F(NameKeeperTest, APublicationOverTakenByAnotherIdentityRecordsNothingOnIt)
{
    claim();
    person.rename(u"Ola"_qs);
    const Key32 before = personKey();
    // Runs inside the update, after the old identity's card has gone out. It returns normally, so
    // the directory accepts that card and the keeper goes on to record the result while a new
    // identity is already in place.
    directory.updateAnswers = {[this] {
        person.abandonIdentity();
        person.update(entry, u"Ala"_qs);
    }};
    run(keeper.publishCard(std::nullopt, {}));
    ASSERT_NE(personKey(), before);
    EXPECT_FALSE(person.own()->listed) << "the new card was never published";
}

// Steps run as a caller with a keyring runs them: on a keeper of their own, read from the stores just
// then, whose state this keeper takes up after.
struct NameKeeperOnItsOwnKeeper : NameKeeperTest {
    NameKeeper stepping{person,
                        directory,
                        [this](const UrlText&) { return posters; },
                        trustedKeys(),
                        clock,
                        [this](NameKeeper::Step step) -> Task<void> {
                            // Built anew for each step, so the step works on what the stores hold
                            // at that moment, including what another keeper wrote during the last
                            // directory call.
                            PersonKeeper fresh{shared, local, PersonKeeper::Role::creates, clock};
                            fresh.update(entry, u"Ala"_qs);
                            step(fresh);
                            // Hands the result back to person. Without it, person would keep the
                            // state from before the step, and so would everything read from it.
                            person.takeUp(entry, fresh.held());
                            co_return;
                        }};
};

// Another of the owner's devices signs a newer card while this one publishes its own: the newer card
// stays the owner's card, and the next run publishes it.
TEST_F(NameKeeperOnItsOwnKeeper, ACardSignedElsewhereDuringAPublicationIsKept)
{
    // The fixture's own keeper makes this claim, working without a step function; only the
    // publications below go through stepping.
    claim();
    person.rename(u"Ola"_qs);
    const std::int64_t published = person.card()->seq;
    // A separate local store beside the common shared one makes this keeper a second device of the
    // same person.
    MemorySecretStore otherLocal;
    PersonKeeper other{shared, otherLocal, PersonKeeper::Role::creates, clock};
    directory.updateAnswers = {[&] {
        other.update(device(2, DeviceKind::ipad), u"Tablet"_qs);
        other.rename(u"Inny"_qs);
    }};
    run(stepping.publishCard(std::nullopt, {}));
    ASSERT_EQ(directory.updates.back().card.verified()->seq, published);
    EXPECT_EQ(person.card()->name, u"Inny"_qs);
    // Records the seq that was sent and not the newest one. The gap it leaves is what makes the
    // next run publish the newer card; with the newest seq recorded here, that card would never go
    // out.
    EXPECT_EQ(person.own()->listed, published);

    run(stepping.publishCard(std::nullopt, {}));
    EXPECT_EQ(directory.updates.back().card.verified()->name, u"Inny"_qs);
    EXPECT_EQ(person.own()->listed, person.card()->seq);
}

/// A keeper whose name keeper runs every step on a keeper read afresh from the stores, so that another
/// keeper over the same stores can sign into the own card while a directory call is under way.
struct Resigning {
    ManualClock clock{at(startSecond)};
    FlakySharedStore shared;
    FlakySecretStore local;
    PersonCard::Device entry = device(1, DeviceKind::iphone);
    PersonKeeper person{shared, local, PersonKeeper::Role::creates, clock};
    ScriptedDirectory directory{clock};
    // Holds its registry by shared pointer, so a second name keeper can be given the same function
    // and see the same posters.
    NameKeeper::Posters anyServer = [posters = std::make_shared<RecordingPosters>()](const UrlText&) {
        return posters;
    };
    NameKeeper keeper{person, directory, anyServer, trustedKeys(), clock, [this](NameKeeper::Step step) -> Task<void> {
                          PersonKeeper fresh{shared, local, PersonKeeper::Role::creates, clock};
                          fresh.update(entry, u"Ala"_qs);
                          step(fresh);
                          person.takeUp(entry, fresh.held());
                          co_return;
                      }};
};

// A publication that had to re-sign the card waits for the directory while another keeper over the same
// stores signs a change into the own card: the change stays on the card and in the record, and the next
// run publishes it.
TEST(NameKeeperResigning, WhatIsSignedDuringThePublicationStays)
{
    using Check = std::function<bool(const PersonCard&, const OwnPerson&)>;
    const PersonCard::Device tablet = device(2, DeviceKind::ipad);
    // Each row has a label, a change made in the middle of the publication, and a check that the
    // change is still there. The check runs on the held state, on a keeper read from the stores,
    // and on the card published next.
    const std::tuple<const char*, std::function<void(PersonKeeper&, NameKeeper&)>, Check> probes[] = {
        {"rename", [](PersonKeeper& probe, NameKeeper&) { probe.rename(u"Inny"_qs); },
         [](const PersonCard& card, const OwnPerson&) { return card.name == u"Inny"_qs; }},
        {"removed device", [&](PersonKeeper& probe, NameKeeper&) { probe.removeDevice(tablet.pub); },
         [&](const PersonCard& card, const OwnPerson&) {
             return std::ranges::none_of(card.devices, [&](const auto& each) { return each.pub == tablet.pub; });
         }},
        {"@name from the phone",
         [](PersonKeeper& probe, NameKeeper& names) {
             const Key32 key = probe.identity()->publicKey();
             // Puts the issue one second after the card's own time, as adopt refuses a proof
             // issued before the card was signed.
             const std::int64_t now = probe.card()->at + 1;
             EXPECT_TRUE(names.adopt(u"pies"_qs, nameProof(u"pies"_qs, key, now + NameProof::lifetime), key));
         },
         [](const PersonCard& card, const OwnPerson& own) {
             return card.handle == u"pies"_qs && own.handle == u"pies"_qs;
         }},
    };
    for (const auto& [what, act, holds] : probes) {
        Resigning r;
        auto& [clock, shared, local, entry, person, directory, anyServer, keeper] = r;
        MemorySecretStore tabletLocal;
        person.update(entry, u"Ala"_qs);
        // A short-lived keeper with its own local store signs the tablet into the shared card. The
        // second update of person then reads that card back, so the row that removes the tablet
        // has one to remove.
        PersonKeeper{shared, tabletLocal, PersonKeeper::Role::creates, clock}.update(tablet, u"Tablet"_qs);
        person.update(entry, u"Ala"_qs);
        run(keeper.claim(u"kot"_qs, u"token"_qs, std::nullopt, std::nullopt));
        person.rename(u"Ola"_qs);
        clock.advance(std::chrono::seconds{NameKeeper::freshCard + 1}); // the card is re-signed to go out

        // Shares the local store too, so it acts as the same device in another keeper. It reads
        // the stores only once the answer below runs.
        PersonKeeper probe{shared, local, PersonKeeper::Role::creates, clock};
        NameKeeper probeNames{probe, directory, anyServer, trustedKeys(), clock};
        directory.updateAnswers = {[&] {
            probe.update(entry, u"Ala"_qs);
            act(probe, probeNames);
        }};
        run(keeper.publishCard(std::nullopt, {}));
        ASSERT_EQ(directory.updates.size(), 1U) << what;
        // The card was on its way before the change, so it still carries the old name. The point
        // is that recording it afterwards does not write it back over the changed one.
        EXPECT_EQ(directory.updates[0].card.verified()->name, u"Ola"_qs) << what;
        EXPECT_TRUE(holds(*person.card(), *person.own())) << what;
        // Reads the stores from the start, which shows that the change was kept there and not just
        // in the memory of person.
        PersonKeeper reader{shared, local, PersonKeeper::Role::creates, clock};
        reader.update(entry, u"Ala"_qs);
        EXPECT_TRUE(holds(*reader.card(), *reader.own())) << what << ": as stored";

        run(keeper.publishCard(std::nullopt, {}));
        EXPECT_TRUE(holds(*directory.updates.back().card.verified(), *person.own())) << what << ": published";
        EXPECT_EQ(person.own()->listed, person.card()->seq) << what;
    }
}

// A claim waits for the directory while another keeper over the same stores renames the person: the
// own card ends with both the @name and the new name.
TEST(NameKeeperResigning, ARenameDuringAClaimStays)
{
    Resigning r;
    auto& [clock, shared, local, entry, person, directory, anyServer, keeper] = r;
    person.update(entry, u"Ala"_qs);

    PersonKeeper probe{shared, local, PersonKeeper::Role::creates, clock};
    // The rename is signed after the claim has been sent, so the claimed card does not know the
    // new name.
    directory.claimAnswers = {[&] {
        probe.update(entry, u"Ala"_qs);
        probe.rename(u"Inny"_qs);
    }};
    run(keeper.claim(u"kot"_qs, u"token"_qs, std::nullopt, std::nullopt));
    ASSERT_EQ(directory.claims.size(), 1U);
    EXPECT_EQ(person.card()->name, u"Inny"_qs);
    EXPECT_EQ(person.card()->handle, u"kot"_qs);
    EXPECT_EQ(person.own()->handle, u"kot"_qs);
    // The handle is signed on top of the renamed card, which gives a higher seq. Storing the card
    // as it was claimed would have lost the rename.
    EXPECT_GT(person.card()->seq, probe.card()->seq);
}

TEST_F(NameKeeperTest, SyncRequestSenderProvesItsPersonKey)
{
    const PersonIdentity& identity = *person.identity();
    DeviceCard card{entry.pub, DeviceKind::iphone, u"Telefon", entry.server, entry.box};
    // The proof is made over the card's own key, server and box, so it belongs to this device
    // card.
    card = card.withWho(Who::make(identity, card.pub, card.server, card.box));
    // A named copy, because bytesOf only gives a view: taken from the temporary that personKey
    // returns, it would point at memory already gone.
    const Key32 key = personKey();
    const QByteArrayView mine = bytesOf(key);
    EXPECT_EQ(verifiedPersonKey(mine, card, trustedKeys(), clock.now()), personKey());
    const Key32 other = keyOf(3);
    // The key a sender states has to be the one its card proves. A different key is refused, and
    // so is the right key when the card carries no proof at all.
    EXPECT_FALSE(verifiedPersonKey(bytesOf(other), card, trustedKeys(), clock.now()));
    EXPECT_FALSE(verifiedPersonKey(mine, card.withWho(std::nullopt), trustedKeys(), clock.now()));
}

} // namespace
} // namespace plivok
