/*
 * Exercises the station's side of pairing and request checking by sending it PlivRequests through
 * Uplink and reading the replies. A device first says hello under a code's key, then syncs its
 * signed card, and after that proves each session request separately; the tests break one of these
 * steps at a time. Refusals are checked twice, by the error text and by the state left behind,
 * such as the adopted account, the remembered card or the sessions started. Time comes from the
 * harness's clock, so the tests on expiry move it by hand.
 */
#include "app/hub/MacInvite.h"
#include "base/PrivateFile.h"
#include "kit/identity/KeyBytes.h"
#include "kit/link/OutgoingItem.h"
#include "kit/link/Pairing.h"
#include "kit/link/Uplink.h"
#include "tests/app/hub/DesktopFakes.h"
#include "tests/app/hub/StationHarness.h"

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;

namespace {

// The answer to a session request whose proof does not hold, or whose entry has no card to check a
// proof against.
const QString unrecognised =
    QStringLiteral("Komputer nie rozpoznał tego urządzenia. Zaktualizuj Plivok i połącz ponownie.");

// A station with a relay and one phone that has said hello under the first code. The phone has not
// synced, so the station holds no card for it yet; tests that need sessions must sync first.
struct Paired {
    RecordingRelay relay;
    Harness h;
    PairingLink link;
    QByteArray macKey;
    DeviceIdentity phone{X25519::PrivateKey::generate()};
    DeviceCard card{phone, DeviceKind::iphone, u"Telefon"};

    Paired()
    {
        h.station->setRelay(&relay);
        link = *h.station->legacyPairingLink();
        // Proofs are made against the computer's public key, so this has to be the key of the
        // relay given to the station above.
        macKey = bytesOf(relay.key.publicKey()).toByteArray();
        const auto hello = ask(PlivRequest::hello(std::nullopt, QStringLiteral("iPhone"), std::nullopt, key()));
        EXPECT_FALSE(hello.error);
    }
    [[nodiscard]] DeviceKey key() const { return link.deviceKey(); }
    PlivResponse ask(PlivRequest request)
    {
        return test::run(Uplink::request(std::move(request), {}, h.endpoint(), key(), h.clock, 10s));
    }
    // Signer, card and pairing key are separate arguments so that a test can make just one of them
    // wrong and keep the others genuine.
    [[nodiscard]] PlivRequest sync(const DeviceIdentity& signer, const DeviceCard& shown,
                                   QByteArrayView pairingKey) const
    {
        // The empty optional takes the place of a device id. The first code has none, while a
        // later code passes its own deviceID here.
        return PlivRequest::sync(shown, signer.privateKey(), macKey, true, std::nullopt, pairingKey);
    }
};

} // namespace

TEST(RequestTrust, AProofMadeForAnotherActionOrKeyFails)
{
    Paired p;
    const DeviceIdentity stranger{X25519::PrivateKey::generate()};
    const DeviceCard strangerCard{stranger, DeviceKind::iphone, u"Obcy"};
    const RelayAccount account{*UrlText::parse(u"https://relay.example.test"), QString(16, u'a')};

    // The stranger signs a request that is consistent in itself, and the card is swapped
    // afterwards. The proof then comes from one key and the card names another.
    auto otherCard = p.sync(stranger, strangerCard, p.link.key);
    otherCard.card = p.card; // signed by another device than the card names
    auto accountWithSyncProof =
        PlivRequest::relayAccount(account, p.card, p.phone.privateKey(), p.macKey, std::nullopt, p.link.key);
    // The phone, card and pairing key are all right here; only the action differs. It shows that a
    // proof for sync cannot be reused to hand over an account.
    accountWithSyncProof.proof = p.sync(p.phone, p.card, p.link.key).proof;

    const std::pair<const char*, PlivRequest> refused[] = {
        {"sync under another pairing key", p.sync(p.phone, p.card, Pairing::newKey())},
        {"sync made by another device key", otherCard},
        {"account carrying the sync proof", accountWithSyncProof},
    };
    // All three get the same text, so the reply does not tell the sender which check failed.
    for (const auto& [what, request] : refused) {
        const auto reply = p.ask(request);
        EXPECT_EQ(reply.error, u"Nieznane urządzenie"_qs) << what;
    }
    // A refused request must leave nothing behind: no account taken over and no card stored on the
    // first device.
    EXPECT_FALSE(p.relay.adopted);
    EXPECT_FALSE(p.h.station->confirmedDevices().front().card);

    // The genuine proof passes, and only then may the phone ask for sessions, each request with its own.
    ASSERT_FALSE(p.ask(p.sync(p.phone, p.card, p.link.key)).error);
    const auto proven = [&](const PlivRequest& request, QByteArrayView pairingKey) {
        return request.provenForSession(p.phone.privateKey(), p.macKey, std::nullopt, pairingKey);
    };
    EXPECT_FALSE(p.ask(proven(PlivRequest::folders(), p.link.key)).error);
    auto start = PlivRequest::startSession(QStringLiteral("popraw"), QStringLiteral("/p"), CodeAgent::claude);
    auto startWithFoldersProof = start;
    // The proof is genuine and from the right phone, but it was made for the folders request, so
    // it must not carry over to starting a session.
    startWithFoldersProof.proof = proven(PlivRequest::folders(), p.link.key).proof;
    // Proven first and changed after, which shows that the prompt is covered by the proof.
    auto otherPrompt = proven(start, p.link.key);
    otherPrompt.prompt = QStringLiteral("usuń wszystko");
    const std::pair<const char*, PlivRequest> unproven[] = {
        {"startSession with the folders proof", startWithFoldersProof},
        {"startSession whose prompt changed after proving", otherPrompt},
        {"folders under another pairing key", proven(PlivRequest::folders(), Pairing::newKey())},
    };
    for (const auto& [what, request] : unproven)
        EXPECT_EQ(p.ask(request).error, unrecognised) << what;
}

TEST(PairingCodes, DieAtTenMinutes)
{
    ManualClock time;
    Harness h({.time = &time});
    // Shows a new code, waits until it can be used, then moves the clock by the given time. The
    // device and link are copied before the clock moves, because an expired code can no longer be
    // read from the station.
    const auto pairAt = [&](std::chrono::seconds after) {
        h.station->beginPairing();
        EXPECT_TRUE(test::waitFor([&] { return h.station->pendingDevice().has_value(); }));
        const auto pending = *h.station->pendingDevice();
        const auto link = *h.station->pairingLink(pending);
        // A pending device alone is not enough: the station must be listening again before the
        // code's key can open a connection.
        EXPECT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
        time.advance(after);
        test::waitFor([&] { return h.station->status() == Station::Status::listening; });
        return std::pair{pending, link};
    };

    // One second short of ten minutes the code still pairs.
    const auto [early, earlyLink] = pairAt(599s);
    const auto hello = test::run(Uplink::request(
        PlivRequest::hello(earlyLink.deviceID, QStringLiteral("iPad"), QStringLiteral("Tablet"), earlyLink.deviceKey()),
        {}, h.endpoint(), earlyLink.deviceKey(), h.clock, 10s));
    EXPECT_FALSE(hello.error) << hello.error.value_or(u""_qs).toStdString();
    // The newest entry is the last one, so back() is the device that just said hello. Stop here if
    // it failed, since the counts below rely on it.
    ASSERT_TRUE(h.station->devices().back().confirmed);

    // At ten minutes it is gone, with its key, and the listener no longer takes it.
    const auto [late, lateLink] = pairAt(600s);
    EXPECT_FALSE(h.station->pendingDevice());
    EXPECT_FALSE(h.station->pairingLink(late));
    // Two entries remain, the first code's and the tablet confirmed above. The expired one is
    // removed rather than kept unconfirmed.
    EXPECT_EQ(h.station->devices().size(), 2U);
    // The request fails with an exception instead of an error reply, because the listener no
    // longer accepts this key and no conversation starts.
    EXPECT_ANY_THROW(test::run(Uplink::request(
        PlivRequest::hello(lateLink.deviceID, QStringLiteral("iPad"), std::nullopt, lateLink.deviceKey()), {},
        h.endpoint(), lateLink.deviceKey(), h.clock, 10s)));

    // A clock set forward past the ten minutes before the timer fires: the code confirms nothing either.
    h.station->beginPairing();
    ASSERT_TRUE(test::waitFor([&] { return h.station->pendingDevice().has_value(); }));
    const auto stale = *h.station->pendingDevice();
    const auto staleLink = *h.station->pairingLink(stale);
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
    // Only the wall time jumps, by 601 seconds, so the code is past its limit while its entry and
    // key are still in place. The age must therefore be checked when the hello arrives and not
    // left to the timer alone.
    time.setWall(time.now() + 601s);
    // Unlike the expired code above, this one still gets a reply, so the refusal has to come from
    // the handling of the hello itself.
    const auto refused = test::run(Uplink::request(
        PlivRequest::hello(staleLink.deviceID, QStringLiteral("iPad"), std::nullopt, staleLink.deviceKey()), {},
        h.endpoint(), staleLink.deviceKey(), h.clock, 10s));
    EXPECT_TRUE(refused.error);
    // The entry is still last in the list but unconfirmed. Had it been removed, back() would be
    // the tablet, which is confirmed.
    EXPECT_FALSE(h.station->devices().back().confirmed);
}

TEST(RequestTrust, SyncRefusesForeignCardsAndKeepsTheRememberedKey)
{
    Paired p;
    const DeviceIdentity other{X25519::PrivateKey::generate()};
    // The key and signature are the phone's own, so the kind is the only thing wrong: a phone may
    // not present itself as a computer or an agent.
    const std::pair<DeviceCard, QString> refused[] = {
        {DeviceCard(p.phone, DeviceKind::mac, u"Udaje Maca"), QStringLiteral("Zła wizytówka")},
        {DeviceCard(p.phone, DeviceKind::agent, u"Agent"), QStringLiteral("Zła wizytówka")},
    };
    for (const auto& [card, error] : refused)
        EXPECT_EQ(p.ask(p.sync(p.phone, card, p.link.key)).error, error) << card.name.toStdString();

    const auto accepted = p.ask(p.sync(p.phone, p.card, p.link.key));
    ASSERT_FALSE(accepted.error);
    ASSERT_TRUE(accepted.cards);
    ASSERT_EQ(accepted.cards->size(), 2U); // the computer's own card first, then the phones it knows
    EXPECT_EQ(accepted.cards->front().kind, DeviceKind::mac);
    EXPECT_EQ(accepted.cards->back().pub, p.card.pub);
    // The relay has adopted no account yet, so the computer asks the phone for one.
    EXPECT_EQ(accepted.wantsAccount, true);
    EXPECT_FALSE(accepted.wantsPerson); // the phone named no person: never a false, only absent

    // A new phone key on the same pairing is not taken over.
    const DeviceCard newKey{other, DeviceKind::iphone, u"Telefon"};
    EXPECT_EQ(p.ask(p.sync(other, newKey, p.link.key)).error, u"Połącz to urządzenie z komputerem od nowa"_qs);
    // The refusal leaves the first key in place. A changed key needs a new pairing, even when the
    // request is signed properly under the known pairing key.
    EXPECT_EQ(p.h.station->devices().front().card->pub, p.card.pub);
}

TEST(RequestTrust, ACardKeyBelongsToOneDeviceAtATime)
{
    Paired p;
    ASSERT_FALSE(p.ask(p.sync(p.phone, p.card, p.link.key)).error);

    // The same phone pairs again under a new code and syncs there.
    p.h.station->beginPairing();
    ASSERT_TRUE(test::waitFor([&] { return p.h.station->pendingDevice().has_value(); }));
    const auto code = *p.h.station->pairingLink(*p.h.station->pendingDevice());
    ASSERT_TRUE(test::waitFor([&] { return p.h.station->status() == Station::Status::listening; }));
    // Sends under the new code's key, where p.ask would use the first code's key and so speak as
    // the old entry.
    const auto askWith = [&](const PlivRequest& request) {
        return test::run(Uplink::request(request, {}, p.h.endpoint(), code.deviceKey(), p.h.clock, 10s));
    };
    ASSERT_FALSE(
        askWith(PlivRequest::hello(code.deviceID, QStringLiteral("iPhone"), std::nullopt, code.deviceKey())).error);
    EXPECT_EQ(p.h.station->devices().back().name, u"iPhone 2"); // the first one keeps "iPhone"
    EXPECT_FALSE(p.h.station->pendingDevice());
    // Same card and phone key as before, but bound to the new code's device id and key. This is
    // the sync that moves the card.
    ASSERT_FALSE(
        askWith(PlivRequest::sync(p.card, p.phone.privateKey(), p.macKey, true, code.deviceID, code.key)).error);

    // The card moves from the first entry to the last, so one public key never stands on two
    // devices. The old entry itself stays in the list.
    EXPECT_FALSE(p.h.station->devices().front().card);
    EXPECT_EQ(p.h.station->devices().back().card->pub, p.card.pub);
    // The old entry has no card now, so it may not start sessions until it syncs again.
    EXPECT_EQ(
        p.ask(PlivRequest::folders().provenForSession(p.phone.privateKey(), p.macKey, std::nullopt, p.link.key)).error,
        unrecognised);
}

TEST(RequestTrust, AnAccountIsTakenOnlyWhileTheComputerAsksForOne)
{
    Paired p;
    const RelayAccount account{*UrlText::parse(u"https://relay.example.test"), QString(16, u'a')};
    // Builds an equal request on each call, so the two different answers below come from the
    // computer's state and not from the request.
    const auto handOver = [&] {
        return p.ask(
            PlivRequest::relayAccount(account, p.card, p.phone.privateKey(), p.macKey, std::nullopt, p.link.key));
    };
    // No sync has taken place, so hello plus a valid account proof is enough to hand over an
    // account.
    EXPECT_FALSE(handOver().error);
    EXPECT_EQ(p.relay.adopted, account);
    EXPECT_EQ(handOver().error, u"Nieznane urządzenie"_qs); // it has one now
}

TEST(Dispatcher, ChecksInOrderAndPassesTheFolderAsSent)
{
    Paired p;
    FakeAgents agents{p.h.clock};
    p.h.station->setAgents(&agents);
    // Without a synced card each proven request below would be refused as unrecognised before
    // reaching the checks this test is about.
    ASSERT_FALSE(p.ask(p.sync(p.phone, p.card, p.link.key)).error);
    const auto proven = [&](const PlivRequest& request) {
        return request.provenForSession(p.phone.privateKey(), p.macKey, std::nullopt, p.link.key);
    };

    // Nothing but white space counts as a missing prompt. The request is also unproven and names
    // an unknown device, so the error it gets shows that missing fields are checked first.
    auto blank = PlivRequest::startSession(QStringLiteral(" \n\t "), QStringLiteral("/p"), CodeAgent::claude);
    blank.device = QStringLiteral("nieznane-id"); // refused for what it lacks before anyone is asked who sent it
    auto noFolder = proven(PlivRequest::startSession(QStringLiteral("popraw"), QString(), CodeAgent::claude));
    auto unknownTool = PlivRequest::startSession(QStringLiteral("popraw"), QStringLiteral("/p"), CodeAgent::claude);
    // The tool is changed before the request is proven in the table below, so the proof holds and
    // only the tool's name is refused.
    unknownTool.agent = QStringLiteral("inny");
    auto noTool =
        PlivRequest::startSession(QStringLiteral("  popraw testy\n"), QStringLiteral(" /p "), CodeAgent::claude);
    // A request that names no tool is accepted and started with claude, as the last check on the
    // started session shows.
    noTool.agent.reset();
    const std::pair<PlivRequest, std::optional<QString>> cases[] = {
        {blank, QStringLiteral("Brakuje promptu albo folderu")},
        {noFolder, QStringLiteral("Brakuje promptu albo folderu")},
        {proven(unknownTool), QStringLiteral("Zaktualizuj Plivok na komputerze")},
        {proven(noTool), std::nullopt},
    };
    for (const auto& [request, error] : cases)
        EXPECT_EQ(p.ask(request).error, error) << request.prompt.value_or(QString()).toStdString();

    // Of the four requests only the one without a tool reaches the starter. Its prompt arrives
    // trimmed, "  popraw testy\n" becoming "popraw testy", while the folder keeps its spaces.
    ASSERT_EQ(agents.started.size(), 1U);
    EXPECT_EQ(agents.started[0].prompt, u"popraw testy");
    EXPECT_EQ(agents.started[0].folder, u" /p "); // the session starter judges the folder as it was sent
    EXPECT_EQ(agents.started[0].agent, CodeAgent::claude);

    const auto folders = p.ask(proven(PlivRequest::folders()));
    EXPECT_FALSE(folders.error);
    EXPECT_TRUE(folders.folders && folders.agents);
}

namespace {

// A keeper that answers every command with the one capsule it holds.
class AnsweringCapsules final : public CapsuleKeeper {
public:
    bool keep(const ReceivedItem&, const CapsuleTerm&) override { return true; }
    void keep(const ReceivedParcel&) override {}
    // Notes the command before replying, so an empty list proves that the station refused without
    // asking the keeper.
    PlivResponse answer(const std::optional<CapsuleCommand>& command) override
    {
        asked.push_back(command);
        PlivResponse reply;
        reply.link = QStringLiteral("kapsula");
        return reply;
    }
    std::vector<std::optional<CapsuleCommand>> asked;
};

} // namespace

TEST(Dispatcher, AnswersCapsulesOnlyOnAConfirmedDevicesKey)
{
    Harness h;
    AnsweringCapsules capsules;
    h.station->setCapsules(&capsules);
    const auto release = PlivRequest::capsuleCommand({CapsuleCommand::Verb::now, QStringLiteral("c1")});
    const auto askWith = [&](const DeviceKey& key) {
        return test::run(Uplink::request(release, {}, h.endpoint(), key, h.clock, 10s));
    };

    // Keys that open the link without being a paired device: the first code before its hello, a further
    // code being shown, and the invitation in the owner's shared store.
    const auto legacy = h.station->legacyPairingLink()->deviceKey();
    h.station->beginPairing();
    ASSERT_TRUE(test::waitFor([&] { return h.station->pendingDevice().has_value(); }));
    const auto code = h.station->pairingLink(*h.station->pendingDevice())->deviceKey();
    ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
    const auto invitation = MacInviteStore(h.shared).all().at(0).deviceKey();
    const std::pair<const char*, DeviceKey> strangers[] = {
        {"unconfirmed first code", legacy}, {"code being shown", code}, {"invitation", invitation}};
    // Each key gets a reply and not an exception: the connection opens, and the refusal is about
    // who is speaking.
    for (const auto& [what, key] : strangers)
        EXPECT_EQ(askWith(key).error, u"Nieznane urządzenie"_qs) << what;
    EXPECT_TRUE(capsules.asked.empty());

    // Once the first phone said hello, its connections are answered by the keeper.
    ASSERT_FALSE(
        test::run(Uplink::request(PlivRequest::hello(std::nullopt, QStringLiteral("iPhone"), std::nullopt, legacy), {},
                                  h.endpoint(), legacy, h.clock, 10s))
            .error);
    EXPECT_EQ(askWith(legacy).link, u"kapsula"_qs);
    ASSERT_EQ(capsules.asked.size(), 1U);
    EXPECT_EQ(capsules.asked[0], release.capsule);
    // Confirming the first phone helps no other key. The code still on show remains a stranger
    // until its own hello.
    EXPECT_EQ(askWith(code).error, u"Nieznane urządzenie"_qs);
}

TEST(RequestTrust, APairingThatCannotBeSavedIsRefused)
{
    Harness h;
    // The link is read while the settings can still be saved, so the only thing that fails later
    // is storing the confirmation.
    const auto legacy = *h.station->legacyPairingLink();
    const auto file = h.root / "settings.json";
    fs::remove(file);
    // A folder now stands where the settings file belongs, and the file inside keeps it from being
    // removed as an empty one. Saving the list therefore has to fail.
    fs::create_directory(file);
    PrivateFile::write("", file / "inside");

    const auto hello = test::run(
        Uplink::request(PlivRequest::hello(std::nullopt, QStringLiteral("iPhone"), std::nullopt, legacy.deviceKey()),
                        {}, h.endpoint(), legacy.deviceKey(), h.clock, 10s));
    EXPECT_EQ(hello.error, u"Komputer nie może zapisać listy urządzeń"_qs);
    // The device must not count as confirmed in memory when that could not be stored, or the
    // pairing would vanish at the next start.
    EXPECT_FALSE(h.station->devices().front().confirmed);
}
