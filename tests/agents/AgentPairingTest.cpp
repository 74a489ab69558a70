/*
 * Pairs this device with an agent through a relay running in the test, and checks what is left on
 * the relay, in the shared store and in the persisted state after success, failure, cancelling and
 * restart. Road sets up both ends. A test calls pair(), which prepares the agent's mailbox and
 * sends the hello, then lets agentReceives() play the agent, and then calls confirm(), which waits
 * for the delivery and moves the mailbox to its new key. Tap sits between the pairing and the
 * relay, so a test can see requests, answer them itself, or act just before an answer arrives.
 * Other tests stop along that path and call resume() or cancel().
 */
#include "agents/AgentPairing.h"
#include "agents/AgentKeys.h"

#include "base/PrivateFile.h"
#include "kit/parcels/ParcelReceiver.h"
#include "kit/relay/DirectUploader.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySharedStore.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/Wait.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using Failure = AgentPairingError::Case;

/// Passes requests on to the relay, noting each and answering some itself.
class Tap final : public HttpClient {
public:
    // Keeps a reference, so the client passed in has to outlive the tap.
    explicit Tap(HttpClient& inner) : inner_(inner) {}

    // Asked after the request is noted. An empty result lets the request go on to the relay; an
    // answer is returned at once, and `answered` is not called for it.
    std::function<std::optional<HttpResponse>(const QByteArray& method, const QByteArray& path)> intercept;
    /// Told of each answer of the relay before the caller sees it.
    std::function<void(const QByteArray& method, const QByteArray& path)> answered;
    // Entries read like `PUT /api/box`, without host or query. Requests that `intercept` answers
    // are listed too.
    std::vector<QByteArray> seen;

    Task<HttpResponse> send(HttpRequest request) override
    {
        const QByteArray path = QUrl::fromEncoded(request.url).path().toUtf8();
        seen.push_back(request.method + ' ' + path);
        if (intercept)
            if (auto answer = intercept(request.method, path))
                co_return *answer;
        // Copied because the request is moved into the inner client, while `answered` still needs
        // the method afterwards.
        const QByteArray method = request.method;
        HttpResponse response = co_await inner_.send(std::move(request));
        if (answered)
            answered(method, path);
        co_return response;
    }

private:
    HttpClient& inner_;
};

/// This device, an agent that offers itself by link, and the relay between them.
struct Road {
    // The order of members is part of the setup: later ones hold references to earlier ones, as
    // tap does to http and client to tap, and destruction runs in reverse.
    test::InProcessRelay relay;
    fs::path root = test::freshFolder("pairing");
    SystemClock clock;
    CurlHttpClient http{clock};
    // Sees what the pairing's client and the sender's box clients do. The uploader, boxAnswers()
    // and the agent's receiver use http directly, so the checks of a test do not show up in
    // `seen`.
    Tap tap{http};
    RelayAccount account = relay.account();
    BoxClient client{relay.url(), tap, clock};
    DirectUploader uploader{http, clock};
    DeviceIdentity mac{X25519::PrivateKey::generate()};
    BoxKeys keys = BoxKeys::generate();
    ParcelSender sender{mac.copy(),
                        uploader,
                        root / "outbox",
                        [this](const UrlText& at) { return std::make_shared<BoxClient>(at, tap, clock); },
                        {},
                        [this] { return clock.now(); }};
    MemorySharedStore shared;
    // Every state the pairing hands over for keeping, in order. An empty optional stands for a
    // cleared state, so back() tells what a restart would find.
    std::vector<std::optional<AgentPairing::Pending>> persisted;

    DeviceIdentity agent{X25519::PrivateKey::generate()};
    // The id is derived from the agent's public key, as the link demands. The link runs for ten
    // minutes, which the test of the timeout counts on.
    AgentLink link{DeviceIdentity::shortID(bytesOf(agent.publicKey())),
                   QStringLiteral("Agent w terminalu"),
                   agent.publicKey(),
                   relay.url(),
                   BoxKeys::generate().box,
                   BoxKeys::random256(),
                   UnixTime::from(clock.now() + std::chrono::minutes{10})};

    // This device's own mailbox must exist before any pairing. It is registered past the tap, so
    // `seen` starts out empty.
    Road() { test::run(BoxClient{relay.url(), http, clock}.registerBox(keys, account.token)); }

    // The clock is passed in, so a test can drive the pairing's waiting while relay and HTTP keep
    // real time. Each call builds new parts over the same client, sender, store and list, which
    // lets a second pairing stand for the program after a restart.
    AgentPairing::Parts parts(Clock& time)
    {
        return {mac.copy(),
                DeviceCard{mac, DeviceKind::mac, u"Mac", relay.url(), keys.box, keys.ownPost},
                keys,
                account.token,
                client,
                sender,
                AgentStore{shared},
                time,
                root / "work",
                [this](const std::optional<AgentPairing::Pending>& pending) { persisted.push_back(pending); },
                {std::chrono::milliseconds{50}, std::chrono::seconds{120}}};
    }

    /// Whether the agent's mailbox answers to `key`; false when the relay has no such mailbox.
    bool boxAnswers(const QString& key)
    {
        BoxClient plain{relay.url(), http, clock};
        try {
            // A wrong key comes back as false, and an unknown mailbox as an exception, which is
            // turned into false as well.
            return test::run(plain.checkBox(link.box, key));
        } catch (const RelayAPIError&) {
            return false;
        }
    }

    /// What the agent finds in its mailbox, read with its own key as a receiver would.
    std::map<QString, QByteArray> agentReceives(const AgentPairing::Pending& pending)
    {
        // Uses the key from the link, so it has to run before confirm() gives the mailbox its new
        // key.
        std::map<QString, QByteArray> files;
        ParcelReceiver::Hooks hooks;
        hooks.trust = [](QByteArray) -> Task<SenderTrust> { co_return SenderTrust::known; };
        hooks.deliver = [&](ReceivedParcel parcel) -> Task<void> {
            for (const auto& item : parcel.items)
                files[item.name] = PrivateFile::read(item.url).value_or(QByteArray());
            co_return;
        };
        ParcelReceiver receiver{{link.box, link.key, pending.post},
                                agent.copy(),
                                root / "agent-staging",
                                std::make_shared<BoxClient>(relay.url(), http, clock),
                                clock,
                                std::move(hooks)};
        receiver.start();
        // The hello is one parcel with two files, powitanie.json and wizytowka.json, so two
        // entries mean it is complete.
        const bool got = test::waitFor([&] { return files.size() == 2; }, std::chrono::seconds{30});
        // Having the files is not yet enough, because confirm() goes by the state the sender sees.
        // The receiver is kept running until that state is `received`, and an error while asking
        // counts as not yet.
        test::waitFor([&] {
            try {
                return test::run(sender.state(pending.sent)) == ParcelState::received;
            } catch (...) {
                return false;
            }
        });
        receiver.stop();
        EXPECT_TRUE(got) << "the hello did not arrive";
        return files;
    }
};

// Other exceptions pass through to the test. The value returned at the end just satisfies the
// signature, since the failure is recorded by then.
Failure failureOf(Task<QStringList> task)
{
    try {
        test::run(std::move(task));
    } catch (const AgentPairingError& error) {
        return error.which();
    }
    ADD_FAILURE() << "no pairing error";
    return Failure::rejected;
}

TEST(AgentPairing, PairsAnAgentThroughTheRelay)
{
    Road road;
    AgentPairing pairing{road.link, road.parts(road.clock)};
    const QStringList emoji = test::run(pairing.pair());
    ASSERT_TRUE(pairing.pending());
    const AgentPairing::Pending pending = *pairing.pending();
    // The emoji follow from both public keys and the seed, so an agent that has the seed from the
    // hello can work out the same four.
    EXPECT_EQ(emoji, AgentKeys::emoji(bytesOf(road.agent.publicKey()), bytesOf(road.mac.publicKey()), pending.seed));
    EXPECT_EQ(emoji.size(), 4);
    ASSERT_EQ(road.persisted.size(), 1u);
    EXPECT_EQ(road.persisted[0], pending);
    EXPECT_FALSE(pending.confirmed);
    // After pair() the mailbox exists but still opens with the key from the link; the new key
    // takes over in confirm().
    EXPECT_TRUE(road.boxAnswers(road.link.key));

    const auto files = road.agentReceives(pending);
    EXPECT_EQ(files.at("powitanie.json"),
              R"({"key":")" + pending.newKey.toUtf8() + R"(","seed":")" + pending.seed.toUtf8() + R"(","v":1})");
    const DeviceCard card = DeviceCard::fromJson(files.at("wizytowka.json"));
    EXPECT_EQ(card.pub, road.mac.publicKey());
    EXPECT_EQ(card.box, road.keys.box);
    // The card in the hello carries a post value derived from the seed and this device's box, not
    // the keys.ownPost that parts() put into the card.
    EXPECT_EQ(card.post, AgentKeys::post(pending.seed, road.keys.box));
    EXPECT_EQ(card.proof, AgentKeys::deviceProof(pending.seed, bytesOf(road.mac.publicKey())));

    // The agent has taken the hello by now, so the wait inside confirm() can end.
    test::run(pairing.confirm());
    EXPECT_FALSE(pairing.pending());
    EXPECT_EQ(road.persisted.back(), std::nullopt);
    EXPECT_TRUE(road.boxAnswers(pending.newKey)) << "the mailbox has the new key";
    EXPECT_FALSE(road.boxAnswers(road.link.key));
    // Any device of the owner now finds the agent in the store they share.
    MemorySharedStore& theirs = road.shared;
    const auto agents = AgentStore{theirs}.activeEntries();
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_EQ(agents[0].id, road.link.id);
    EXPECT_EQ(agents[0].key, pending.newKey);
    EXPECT_EQ(agents[0].seed, pending.seed);
    EXPECT_EQ(agents[0].by, road.mac.shortID());
    // The temporary pairing lives until the end of the full expression, so it is still there while
    // failureOf() runs its task.
    EXPECT_EQ(failureOf(AgentPairing{road.link, road.parts(road.clock)}.pair()), Failure::alreadyAdded);
}

TEST(AgentPairing, UndoesEveryFailedStep)
{
    for (const char* step : {"/api/poster", "/api/parcel"}) {
        Road road;
        // Fails one request to this path with a 503 and lets later ones through, which is why the
        // second pair() on the same object can succeed.
        road.relay.relay.faults().failNext(step, 1, 503);
        AgentPairing pairing{road.link, road.parts(road.clock)};
        EXPECT_THROW(test::run(pairing.pair()), RelayAPIError) << step;
        EXPECT_FALSE(road.boxAnswers(road.link.key)) << step << ": the agent's mailbox is gone again";
        EXPECT_EQ(std::ranges::count(road.tap.seen, "DELETE /api/poster"), 1) << step;
        // Nothing may be persisted before the last step has worked, or a restart would try to
        // resume a pairing that was already undone.
        EXPECT_TRUE(road.persisted.empty()) << step;
        EXPECT_FALSE(fs::exists(road.root / "work") && !fs::is_empty(road.root / "work")) << "the hello's files go";
        // Nothing is left in the way of a second try.
        EXPECT_EQ(test::run(pairing.pair()).size(), 4) << step;
    }
}

TEST(AgentPairing, RefusesBeforeTouchingTheRelay)
{
    Road road;
    // The token argument counts only with keepToken set to false. That way a missing token and an
    // empty one can both be tried, and both must end as noAccount.
    const auto refusal = [&](AgentLink link, std::optional<QString> token = std::nullopt, bool keepToken = true) {
        auto parts = road.parts(road.clock);
        if (!keepToken)
            parts.token = std::move(token);
        return failureOf(AgentPairing{std::move(link), std::move(parts)}.pair());
    };
    AgentLink expired = road.link;
    expired.exp = UnixTime::from(road.clock.now() - std::chrono::seconds{1});
    EXPECT_EQ(refusal(expired), Failure::expired);
    AgentLink elsewhere = road.link;
    elsewhere.server = *UrlText::parse(u"https://other.example");
    EXPECT_EQ(refusal(elsewhere), Failure::wrongServer);
    AgentLink ownBox = road.link;
    // A link that names this device's own mailbox must be refused, since pairing would otherwise
    // act on that mailbox as if it were the agent's.
    ownBox.box = road.keys.box;
    EXPECT_EQ(refusal(ownBox), Failure::badLink);
    EXPECT_EQ(refusal(road.link, QString(), false), Failure::noAccount);
    EXPECT_EQ(refusal(road.link, std::nullopt, false), Failure::noAccount);
    // Has to stand before the case below, which does send a request.
    EXPECT_TRUE(road.tap.seen.empty());

    // The tap answers the registration itself, so the relay never has to be filled up to its limit
    // to produce this error.
    road.tap.intercept = [](const QByteArray& method, const QByteArray& path) -> std::optional<HttpResponse> {
        if (method == "PUT" && path == "/api/box")
            return HttpResponse{409, {}, R"({"error":"too_many_boxes"})", {}};
        return std::nullopt;
    };
    EXPECT_EQ(refusal(road.link), Failure::tooManyBoxes);
}

TEST(AgentPairing, ResumesAfterARestart)
{
    Road road;
    {
        // Leaving the block destroys the pairing after pair() and before confirm(), as a program
        // that stops at that point would.
        AgentPairing first{road.link, road.parts(road.clock)};
        test::run(first.pair());
    }
    // Goes through JSON and back, so resume() works from what a stored state really holds.
    const auto stored = Json::decode<AgentPairing::Pending>(Json::encode(*road.persisted.back()));
    test::run(AgentPairing::resume(stored, road.parts(road.clock)));
    EXPECT_FALSE(road.boxAnswers(road.link.key)) << "an unconfirmed pairing does not survive a restart";
    EXPECT_EQ(road.persisted.back(), std::nullopt);

    // Confirmed, then stopped while it waited for the agent.
    AgentPairing second{road.link, road.parts(road.clock)};
    test::run(second.pair());
    {
        Scope scope{[](const std::exception_ptr&) {}};
        scope.spawn(second.confirm());
        // confirm() persists the confirmed flag before it waits for the agent. Leaving the block
        // earlier would leave an unconfirmed state, which resume() undoes instead of finishing.
        ASSERT_TRUE(test::waitFor([&] { return road.persisted.back() && road.persisted.back()->confirmed; }));
    }
    const auto confirmed = Json::decode<AgentPairing::Pending>(Json::encode(*road.persisted.back()));
    // The agent takes the hello only after the stop, so it is resume() that has to find the
    // delivery and change the key.
    road.agentReceives(confirmed);
    test::run(AgentPairing::resume(confirmed, road.parts(road.clock)));
    EXPECT_TRUE(road.boxAnswers(confirmed.newKey));
    EXPECT_EQ(road.persisted.back(), std::nullopt);
    EXPECT_EQ(AgentStore{road.shared}.activeEntries().size(), 1u);
}

TEST(AgentPairing, ACancelWhileAskingUndoesThePairingForGood)
{
    Road road;
    AgentPairing pairing{road.link, road.parts(road.clock)};
    test::run(pairing.pair());
    const auto pending = *pairing.pending();
    road.agentReceives(pending);
    // Declared after the pairing and therefore destroyed before it, as the cancel() it runs uses
    // that object.
    Scope scope{[](const std::exception_ptr&) {}};
    // The relay has answered "received" when the owner cancels.
    bool cancelled = false;
    road.tap.answered = [&](const QByteArray& method, const QByteArray& path) {
        // The flag allows a single cancel, even if the delivery is asked about again.
        if (method == "GET" && path == "/api/delivery" && !cancelled) {
            cancelled = true;
            // Started before the tap returns the answer, so confirm() goes on with `received` in
            // hand and must still notice the cancel before it registers the new key.
            scope.spawn(pairing.cancel());
        }
    };
    try {
        test::run(pairing.confirm());
        ADD_FAILURE() << "a cancelled pairing reported success";
    } catch (const AgentPairingError& error) {
        EXPECT_EQ(error.which(), Failure::rejected);
    }
    // cancel() runs on its own in the scope and may finish after confirm() has thrown, so the
    // cleared state is waited for.
    ASSERT_TRUE(test::waitFor([&] { return road.persisted.back() == std::nullopt; }));
    EXPECT_FALSE(road.boxAnswers(pending.newKey)) << "the deleted mailbox is not registered again";
    EXPECT_FALSE(road.boxAnswers(road.link.key));
    EXPECT_TRUE(AgentStore{road.shared}.activeEntries().empty());
}

TEST(AgentPairing, GivesUpWhenTheHelloIsNotTakenInTime)
{
    Road road;
    // Starts at the present time because the link's expiry was set from the real clock.
    ManualClock time{road.clock.now()};
    AgentPairing pairing{road.link, road.parts(time)};
    test::run(pairing.pair());
    std::optional<Failure> failure;
    Scope scope{[](const std::exception_ptr&) {}};
    // The references are parameters and not captures: a coroutine keeps its parameters in its own
    // frame, while captures would die with this temporary lambda at the end of the statement.
    scope.spawn([](AgentPairing& pairing, std::optional<Failure>& failure) -> Task<void> {
        try {
            co_await pairing.confirm();
        } catch (const AgentPairingError& error) {
            failure = error.which();
        }
    }(pairing, failure));
    // Time may move only once a wait is registered on the clock, so that the jump below has
    // something to end.
    ASSERT_TRUE(test::waitFor([&] { return time.pending() > 0; })) << "it waits on its clock";
    // Ten minutes is the life of the link, and 121 seconds is one more than the 120 given in
    // parts(), so the jump of 721 seconds passes both.
    time.advance(std::chrono::minutes{10} + std::chrono::seconds{121});
    ASSERT_TRUE(test::waitFor([&] { return failure.has_value(); }));
    EXPECT_EQ(failure, Failure::expired);
    EXPECT_FALSE(road.boxAnswers(road.link.key));
    // entries() also lists removed agents, so the mark can be seen here, where activeEntries()
    // would leave the entry out.
    const auto entries = AgentStore{road.shared}.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].removed) << "the saved entry is marked removed";
}

} // namespace
} // namespace plivok
