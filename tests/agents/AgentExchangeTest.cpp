/*
 * Tests the agent exchange's passes against in-memory relays, a recording card sender and a clock
 * that moves only by hand. A pass tells agents paired elsewhere about this device's mailbox, looks
 * up whether agents' mailboxes still exist, removes those that stay missing and cleans up after
 * removed ones. Exchange wires the parts together and builds a new AgentExchange for each sync(),
 * so what one pass leaves for the next lies in the store and the done file. The last tests hold a
 * pass at a chosen point to check how it works with the queue and with teardown.
 */
#include "agents/AgentExchange.h"
#include "agents/AgentKeys.h"
#include "base/Await.h"

#include "kit/parcels/ParcelSenderError.h"
#include "platform/MemorySharedStore.h"
#include "tests/base/TextPrinting.h"
#include "tests/support/Freed.h"
#include "tests/support/QueueHold.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <latch>
#include <thread>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const UrlText home = *UrlText::parse(u"https://relay.example");
const UrlText elsewhere = *UrlText::parse(u"https://other-relay.example");

/// The mailbox and poster requests of any number of relays, told apart by host, held in memory.
class Relays final : public HttpClient {
public:
    // What one request carried. `body` stays null when the request had none, so its fields must be
    // checked for before they are read.
    struct Seen {
        QString host;
        QByteArray method;
        QString path;
        QString box;
        QString key;
        nlohmann::json body;
    };

    /// Boxes by host, each with its read key, and the posters of each box.
    std::map<std::pair<QString, QString>, QString> boxes;
    std::map<std::pair<QString, QString>, std::set<QString>> posters;
    // Refused requests are noted here too. Tests clear the list to count only what the next pass
    // sends.
    std::vector<Seen> seen;
    /// Answers a request in the relay's place: a status, or nothing to let the relay answer.
    std::function<std::optional<int>(const Seen&)> refuse;

    void addBox(const UrlText& server, const QString& box, const QString& key) { boxes[{hostOf(server), box}] = key; }
    void dropBox(const UrlText& server, const QString& box) { boxes.erase({hostOf(server), box}); }
    [[nodiscard]] bool hasPoster(const UrlText& server, const QString& box, const QString& post) const
    {
        const auto found = posters.find({hostOf(server), box});
        return found != posters.end() && found->second.contains(post);
    }
    [[nodiscard]] static QString hostOf(const UrlText& server) { return QUrl(server.text()).host(); }

    Task<HttpResponse> send(HttpRequest request) override
    {
        const QUrl url = QUrl::fromEncoded(request.url);
        Seen r{url.host(),
               request.method,
               url.path(),
               header(request, "X-Pliv-Box"),
               header(request, "X-Pliv-Box-Key"),
               nlohmann::json()};
        // Only a non-empty byte array is parsed. An empty one would make the JSON parser throw.
        if (const auto* bytes = std::get_if<QByteArray>(&request.body); bytes && !bytes->isEmpty())
            r.body = nlohmann::json::parse(bytes->toStdString());
        // Noted before `refuse` is asked, so that a test can count attempts that failed.
        seen.push_back(r);
        if (refuse)
            if (const auto status = refuse(r))
                co_return HttpResponse{*status, {}, R"({"error":"server"})", request.url};
        co_return answer(r, request.url);
    }

    // Counts over all hosts and boxes. A test that needs one mailbox's requests filters `seen`
    // itself.
    [[nodiscard]] std::size_t count(QByteArrayView method, QStringView path) const
    {
        return std::size_t(
            std::ranges::count_if(seen, [&](const Seen& r) { return r.method == method && r.path == path; }));
    }

private:
    static QString header(const HttpRequest& request, QByteArrayView name)
    {
        // HTTP header names do not depend on case, so the match must not either.
        for (const auto& [key, value] : request.headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(value);
        return {};
    }

    // Checks the box, then its key, then the route. A dropped box therefore answers 404 whatever
    // key comes with it, which is the answer the removal tests build on.
    HttpResponse answer(const Seen& r, const QByteArray& url)
    {
        const auto ok = [&] { return HttpResponse{200, {}, "{}", url}; };
        const auto box = boxes.find({r.host, r.box});
        if (box == boxes.end())
            return {404, {}, R"({"error":"not_found"})", url};
        if (box->second != r.key)
            return {401, {}, R"({"error":"unauthorized"})", url};
        auto& held = posters[{r.host, r.box}];
        if (r.path == u"/api/poster" && r.method == "POST") {
            held.insert(QString::fromStdString(r.body.at("post").get<std::string>()));
            return ok();
        }
        // Erasing a poster that was never there still answers 200. A DELETE can thus serve as a
        // lookup: 200 means that the mailbox exists, 404 that it is gone.
        if (r.path == u"/api/poster" && r.method == "DELETE") {
            held.erase(QString::fromStdString(r.body.at("post").get<std::string>()));
            return ok();
        }
        if (r.path == u"/api/box" && r.method == "DELETE") {
            boxes.erase(box);
            posters.erase({r.host, r.box});
            return ok();
        }
        return {400, {}, R"({"error":"bad_request"})", url};
    }
};

/// Hands cards to nobody, noting each, or fails as it is told; while held, a card waits to be let go.
class Cards final : public CardSender {
public:
    struct Sent {
        DeviceCard card;
        DeviceCard to;
    };
    std::vector<Sent> sent;
    std::optional<ParcelSenderError::Case> failure;
    bool hold = false;
    std::optional<Completion<void>> held;

    Task<SentParcel> send(DeviceCard card, DeviceCard to) override
    {
        // The sender's coroutine stops here until the test calls `held->succeed()`. The failure is
        // looked at only afterwards, so it may be set while the card waits.
        if (hold)
            co_await suspend<void>([this](Completion<void> done) { held = std::move(done); });
        if (failure)
            throw ParcelSenderError(*failure);
        sent.push_back({card, to});
        SentParcel parcel;
        // Numbered after the card is added, so the first parcel is `delivery-1`. A failed send
        // adds no card and uses up no number.
        parcel.id = QStringLiteral("delivery-%1").arg(sent.size());
        parcel.to = to.id;
        parcel.server = *to.server;
        co_return parcel;
    }
};

/// This device with its mailbox on `home`, the agents paired with the owner, and a clock the test moves.
struct Exchange {
    // Members are destroyed in reverse order, and several hold references to earlier ones: the
    // client to the relays and the clock, the store to the shared memory. Keep the order when
    // adding to them.
    SystemClock system;
    Relays relays;
    BoxClient client{home, relays, system};
    Cards cards;
    MemorySharedStore shared;
    AgentStore store{shared};
    AgentDoneFile done{test::freshFolder("exchange") / "agents.json"};
    /// Goes before the store its jobs touch.
    KeyringWorker queue;
    DeviceIdentity mac{X25519::PrivateKey::generate()};
    BoxKeys keys = BoxKeys::generate();
    DeviceCard me{mac, DeviceKind::mac, u"Mac", home, keys.box, keys.ownPost};
    // A fixed start. Time passes for the exchange only where a test adds to it, so limits can be
    // tested to the second.
    WallTime now{std::chrono::seconds{1'800'000'000}};
    std::vector<UrlText> otherClients;
    std::vector<QString> handedToRelay;

    // Without its own box on the relay, each request to this device's mailbox would answer 404.
    Exchange() { relays.addBox(home, keys.box, keys.readKey); }

    /// An agent with a mailbox of its own on `server`, paired by `by` (this device unless told).
    AgentEntry agent(const UrlText& server = home, const std::optional<QString>& by = std::nullopt)
    {
        // The private key is dropped at the end of this function: the entry keeps only the public
        // key and the short ID made from it.
        const DeviceIdentity identity{X25519::PrivateKey::generate()};
        const BoxKeys box = BoxKeys::generate();
        AgentEntry entry{DeviceIdentity::shortID(bytesOf(identity.publicKey())),
                         QStringLiteral("Agent"),
                         identity.publicKey(),
                         server,
                         box.box,
                         box.readKey,
                         box.ownPost,
                         AgentKeys::newSeed(),
                         by.value_or(me.id),
                         UnixTime::from(now)};
        // The agent must be known in both places. The relay answers for its mailbox, and the store
        // is where a pass finds it.
        relays.addBox(server, entry.box, entry.key);
        store.save(entry);
        return entry;
    }

    // The exchange is a temporary that lives until the whole expression ends, so it outlasts the
    // pass it runs.
    std::vector<QString> sync() { return test::run(exchange()->sync()); }

    /// A pass over `over`, with its jobs on `on`.
    std::unique_ptr<AgentExchange> exchange(std::optional<AgentStore> over = std::nullopt, KeyringWorker* on = nullptr)
    {
        return std::make_unique<AgentExchange>(AgentExchange::Parts{
            mac.copy(), me, keys, client, cards, over.value_or(store), done, on ? *on : queue,
            [this](const UrlText& server) {
                // Notes the relay of each client asked for beyond the one on `home`, so that a
                // test can tell where an agent's key may have gone.
                otherClients.push_back(server);
                return std::make_shared<BoxClient>(server, relays, system);
            },
            [this] { return now; }, [this](const SentParcel& parcel) { handedToRelay.push_back(parcel.id); }});
    }

    // Read from the done file each time, so it shows what was saved and not what a pass holds in
    // memory.
    [[nodiscard]] std::optional<AgentDoneFile::Record> record(const AgentEntry& entry) const
    {
        const auto records = done.load();
        const auto found = records.find(entry.id);
        return found == records.end() ? std::nullopt : std::optional(found->second);
    }
    [[nodiscard]] ReferenceTime at() const { return ReferenceTime::from(now); }
    [[nodiscard]] QString postFor(const AgentEntry& entry) const { return *AgentKeys::post(entry.seed, keys.box); }
    // Nothing comes back both for an agent still in use and for one no longer stored.
    [[nodiscard]] std::optional<UnixTime> removedOf(const AgentEntry& entry) const
    {
        for (const auto& kept : store.entries())
            if (kept.id == entry.id)
                return kept.removed;
        return std::nullopt;
    }
};

// The agent paired by this device and the one paired elsewhere end with equal records, but only
// the second costs a card and a poster. The card must carry what that agent needs to write back,
// and neither a seed nor a `who`.
TEST(AgentExchange, TellsAnAgentPairedElsewhereThisDevicesMailboxOnce)
{
    Exchange x;
    x.me.asks = true;
    const auto theirs = x.agent(home, QStringLiteral("phone-card"));
    const auto ours = x.agent();

    EXPECT_TRUE(x.sync().empty());
    ASSERT_EQ(x.cards.sent.size(), 1u) << "the agent this device paired had its card then";
    const auto& [card, to] = x.cards.sent.front();
    EXPECT_EQ(to.id, theirs.id);
    EXPECT_EQ(to.box, theirs.box);
    EXPECT_EQ(to.post, theirs.post);
    EXPECT_EQ(card.id, DeviceIdentity::shortID(bytesOf(x.mac.publicKey())));
    EXPECT_EQ(card.pub, x.mac.publicKey());
    EXPECT_EQ(card.kind, DeviceKind::mac);
    EXPECT_EQ(card.server, home);
    EXPECT_EQ(card.box, x.keys.box);
    // The poster named in the card is the one derived for this agent, not the device's own
    // `ownPost`. The relay must hold the same one, or the agent could not post.
    EXPECT_EQ(card.post, x.postFor(theirs));
    EXPECT_EQ(card.proof, AgentKeys::deviceProof(theirs.seed, bytesOf(x.mac.publicKey())));
    EXPECT_EQ(card.asks, true);
    EXPECT_FALSE(card.seed);
    EXPECT_FALSE(card.who);
    EXPECT_TRUE(x.relays.hasPoster(home, x.keys.box, x.postFor(theirs)));
    EXPECT_FALSE(x.relays.hasPoster(home, x.keys.box, x.postFor(ours)));
    EXPECT_EQ(x.relays.count("POST", u"/api/poster"), 1u);
    EXPECT_EQ(x.handedToRelay, std::vector{u"delivery-1"_qs});
    for (const auto& agent : {theirs, ours}) {
        const auto kept = x.record(agent);
        ASSERT_TRUE(kept);
        // The record keeps the mailbox told, the `asks` flag and the time of the pass. The marks
        // for gone and cleaned are empty.
        EXPECT_EQ(*kept, (AgentDoneFile::Record{x.keys.box, {}, {}, true, {}, x.at()}));
    }

    // Told already, and looked up less than six hours ago: a pass asks the relay nothing.
    const auto written = fs::last_write_time(x.done.path());
    x.relays.seen.clear();
    // One second short of the six hours after which an agent is looked up again. Another test
    // moves the clock by the full six hours and sees the lookup.
    x.now += 6h - 1s;
    x.sync();
    EXPECT_TRUE(x.relays.seen.empty());
    EXPECT_EQ(x.cards.sent.size(), 1u);
    EXPECT_EQ(fs::last_write_time(x.done.path()), written) << "an unchanged file is not written";
}

TEST(AgentExchange, ANewMailboxOrAsksFlagIsToldAgainEvenToAGoneAgent)
{
    Exchange x;
    const auto agent = x.agent(home, QStringLiteral("phone-card"));
    x.sync();
    ASSERT_EQ(x.cards.sent.size(), 1u);
    // `me.asks` is not set yet, so there is no flag to record. Setting it below makes the record
    // differ, and that alone brings a second card.
    EXPECT_EQ(x.record(agent)->asks, std::nullopt);

    x.me.asks = true;
    x.sync();
    ASSERT_EQ(x.cards.sent.size(), 2u);
    EXPECT_EQ(x.cards.sent.back().card.asks, true);

    // The agent's mailbox went; then this device moved to a new mailbox of its own.
    x.cards.failure = ParcelSenderError::Case::recipientGone;
    // Taking the flag out of the saved record makes the next pass believe it was never told, so it
    // sends a card, which now finds the recipient gone.
    auto records = x.done.load();
    records[agent.id].asks = std::nullopt;
    x.done.save(records);
    x.sync();
    // The flag is recorded although the card failed. Otherwise it would still differ, and each
    // pass would try the gone agent again.
    EXPECT_EQ(x.record(agent), (AgentDoneFile::Record{x.keys.box, true, {}, true, x.at(), {}}));
    x.cards.failure.reset();
    x.now += 10min;
    x.sync();
    EXPECT_EQ(x.cards.sent.size(), 2u) << "a gone agent that knows this mailbox is not told again";

    // A new mailbox needs all three steps: new keys, the new box in this device's card and the box
    // on the relay. Without the last, adding the poster would answer 404 and no card would go out.
    x.keys = BoxKeys::generate();
    x.me.box = x.keys.box;
    x.relays.addBox(home, x.keys.box, x.keys.readKey);
    x.sync();
    ASSERT_EQ(x.cards.sent.size(), 3u);
    EXPECT_EQ(x.cards.sent.back().card.box, x.keys.box);
    EXPECT_TRUE(x.relays.hasPoster(home, x.keys.box, x.postFor(agent)));
    EXPECT_EQ(x.record(agent)->box, x.keys.box);
}

// Three failures in turn: the relay refuses the poster, the card is too large, the recipient is
// gone. The first two leave no record, so the next pass starts over. The third is an answer worth
// keeping.
TEST(AgentExchange, AFailedAnnouncementIsTriedAgainAndAGoneRecipientWaitsAnHour)
{
    Exchange x;
    const auto agent = x.agent(home, QStringLiteral("phone-card"));
    // The poster is added before the card is sent, so this refusal also keeps the card back.
    x.relays.refuse = [](const Relays::Seen& r) -> std::optional<int> {
        return r.path == u"/api/poster" ? std::optional(500) : std::nullopt;
    };
    EXPECT_TRUE(x.sync().empty());
    EXPECT_FALSE(x.record(agent));
    EXPECT_FALSE(fs::exists(x.done.path()));
    EXPECT_TRUE(x.cards.sent.empty());

    x.relays.refuse = nullptr;
    x.cards.failure = ParcelSenderError::Case::tooLarge;
    x.sync();
    EXPECT_FALSE(x.record(agent)) << "only a gone recipient is recorded";

    x.cards.failure = ParcelSenderError::Case::recipientGone;
    x.relays.seen.clear();
    EXPECT_TRUE(x.sync().empty());
    EXPECT_EQ(x.record(agent), (AgentDoneFile::Record{x.keys.box, true, {}, {}, x.at(), {}}));
    EXPECT_EQ(x.relays.count("DELETE", u"/api/poster"), 0u) << "a fresh sighting is not looked up";
    // A card that finds its recipient gone counts as one sighting and does not remove the agent by
    // itself.
    EXPECT_FALSE(x.removedOf(agent));
}

// Walks one agent through its whole life: told, found present after six hours, missing at twelve,
// missing again an hour later, then removed and cleaned up.
TEST(AgentExchange, AnAgentIsRemovedAfterTwoMissingAnswersAnHourApart)
{
    Exchange x;
    const auto agent = x.agent();
    x.sync(); // told quietly
    // The box tells a lookup from the clean-up, which sends the same method and path but to this
    // device's own mailbox.
    const auto lookups = [&] {
        return std::ranges::count_if(x.relays.seen, [&](const Relays::Seen& r) {
            return r.method == "DELETE" && r.path == u"/api/poster" && r.box == agent.box;
        });
    };

    x.now += 6h;
    x.sync();
    EXPECT_EQ(lookups(), 1);
    EXPECT_EQ(x.record(agent)->checkedAt, x.at());

    x.relays.dropBox(home, agent.box);
    x.now += 6h;
    EXPECT_TRUE(x.sync().empty()) << "one missing answer never removes an agent";
    EXPECT_EQ(lookups(), 2);
    const auto firstMissing = x.at();
    // The time of the first missing answer is kept, and the hour before the second lookup counts
    // from it.
    EXPECT_EQ(x.record(agent), (AgentDoneFile::Record{x.keys.box, true, {}, {}, firstMissing, firstMissing}));

    x.now += 1h - 1s;
    x.sync();
    EXPECT_EQ(lookups(), 2) << "not looked up again within the hour";

    // Exactly one hour after the first missing answer, so the limit itself already counts as due.
    x.now += 1s;
    EXPECT_EQ(x.sync(), std::vector{agent.id});
    EXPECT_EQ(lookups(), 3);
    EXPECT_EQ(x.removedOf(agent), UnixTime::from(x.now));
    EXPECT_FALSE(x.relays.hasPoster(home, x.keys.box, x.postFor(agent)));
    // The same pass that removes the agent takes its poster away and marks it cleaned. Its mailbox
    // is already gone, and that does not hold the clean-up back.
    EXPECT_EQ(x.record(agent), (AgentDoneFile::Record{x.keys.box, {}, true, {}, {}, {}})) << "cleaned up at once";

    x.relays.seen.clear();
    EXPECT_TRUE(x.sync().empty());
    EXPECT_TRUE(x.relays.seen.empty()) << "a cleaned agent costs nothing";
}

TEST(AgentExchange, NobodyIsRemovedWhileThisDevicesOwnMailboxDoesNotAnswer)
{
    Exchange x;
    const auto one = x.agent();
    const auto two = x.agent();
    x.sync();
    for (const auto& agent : {one, two})
        x.relays.dropBox(home, agent.box);
    // The first missing answer for both agents. An hour later a second one would remove them,
    // which leaves this device's own mailbox as the only thing in the way.
    x.now += 6h;
    x.sync();
    x.now += 1h;
    const auto ownLookups = [&] {
        return std::ranges::count_if(x.relays.seen, [&](const Relays::Seen& r) { return r.box == x.keys.box; });
    };

    // Two agents are due here, yet the count below expects one request to this device's mailbox:
    // its answer serves the whole pass.
    x.relays.seen.clear();
    x.relays.refuse = [&](const Relays::Seen& r) -> std::optional<int> {
        return r.box == x.keys.box ? std::optional(503) : std::nullopt;
    };
    EXPECT_TRUE(x.sync().empty());
    EXPECT_EQ(ownLookups(), 1) << "this device's mailbox is asked once a pass";
    EXPECT_FALSE(x.removedOf(one));
    EXPECT_FALSE(x.removedOf(two));

    x.relays.seen.clear();
    x.relays.refuse = nullptr;
    x.relays.dropBox(home, x.keys.box);
    // The clock has not moved since the refused pass. That pass must have left both agents due, or
    // this one would ask nothing.
    EXPECT_TRUE(x.sync().empty()) << "a missing own mailbox puts the relay in doubt";
    EXPECT_EQ(ownLookups(), 1);
    EXPECT_FALSE(x.removedOf(one));
}

TEST(AgentExchange, AGoneMailboxThatAnswersAgainIsToldAfresh)
{
    Exchange x;
    const auto agent = x.agent(home, QStringLiteral("phone-card"));
    x.sync();
    // The box comes back later with the same key. With another key the relay would answer 401
    // instead of 200.
    x.relays.dropBox(home, agent.box);
    x.now += 6h;
    x.sync();
    ASSERT_TRUE(x.record(agent)->isGone());

    x.relays.addBox(home, agent.box, agent.key);
    x.now += 1h;
    EXPECT_TRUE(x.sync().empty());
    // The answer clears the whole record, not just the gone mark. This pass sends no card; the
    // next one finds an agent without a record and tells it like a new one.
    EXPECT_FALSE(x.record(agent));
    EXPECT_EQ(x.cards.sent.size(), 1u);
    x.sync();
    EXPECT_EQ(x.cards.sent.size(), 2u);
    EXPECT_FALSE(x.record(agent)->isGone());
}

TEST(AgentExchange, AnAgentOnAnotherRelayIsNeverLookedUpAndItsKeyGoesOnlyThere)
{
    Exchange x;
    auto agent = x.agent(elsewhere);
    x.sync();
    // Twice the lookup interval, so an agent on `home` would have been looked up by now.
    x.now += 12h;
    x.sync();
    EXPECT_FALSE(std::ranges::any_of(x.relays.seen, [&](const Relays::Seen& r) { return r.box == agent.box; }));

    x.store.markRemoved(agent.id, x.now);
    x.relays.seen.clear();
    // Only the deletion of the agent's mailbox fails. Taking its poster from this device's mailbox
    // works, and still the agent does not count as cleaned until both have worked in one pass.
    x.relays.refuse = [&](const Relays::Seen& r) -> std::optional<int> {
        return r.path == u"/api/box" ? std::optional(500) : std::nullopt;
    };
    x.sync();
    EXPECT_EQ(x.record(agent)->cleaned, std::nullopt) << "a failed deletion is tried again";
    x.relays.refuse = nullptr;
    x.sync();

    EXPECT_EQ(x.record(agent), (AgentDoneFile::Record{x.keys.box, {}, true, {}, {}, {}}));
    EXPECT_FALSE(x.relays.boxes.contains({Relays::hostOf(elsewhere), agent.box}));
    EXPECT_FALSE(x.relays.hasPoster(home, x.keys.box, x.postFor(agent)));
    EXPECT_EQ(x.relays.count("DELETE", u"/api/poster"), 2u) << "both requests are repeated";
    for (const auto& r : x.relays.seen) {
        const bool agentsOwn = r.box == agent.box || r.key == agent.key;
        // Checks both directions at once: the agent's box or key appears in every request to the
        // other relay and in none to `home`.
        EXPECT_EQ(agentsOwn, r.host == Relays::hostOf(elsewhere))
            << r.method.toStdString() << ' ' << r.path.toStdString();
        if (r.host == Relays::hostOf(elsewhere))
            EXPECT_EQ(r.path, u"/api/box");
    }
    EXPECT_FALSE(x.otherClients.empty());
    EXPECT_TRUE(std::ranges::all_of(x.otherClients, [](const UrlText& at) { return at == elsewhere; }));
}

// Both agents are removed before any pass has run, so clean-up must also work for an agent without
// a record.
TEST(AgentExchange, CleanUpTakesNotFoundAsDoneAndLeavesOthersAgentsAlone)
{
    Exchange x;
    const auto ours = x.agent();
    const auto theirs = x.agent(home, QStringLiteral("phone-card"));
    x.store.markRemoved(ours.id, x.now);
    x.store.markRemoved(theirs.id, x.now);
    x.relays.dropBox(home, ours.box); // already gone: its deletion answers not found

    EXPECT_TRUE(x.sync().empty());
    EXPECT_EQ(x.record(ours), (AgentDoneFile::Record{x.keys.box, {}, true, {}, {}, {}}));
    EXPECT_FALSE(x.record(theirs)) << "the device that paired it cleans up";
    EXPECT_TRUE(x.relays.boxes.contains({Relays::hostOf(home), theirs.box}));
    // Looks for the other device's agent both as the mailbox addressed and as the poster named in
    // a body. The check for `post` comes first because reading a missing key from a const JSON
    // object is undefined.
    EXPECT_FALSE(std::ranges::any_of(x.relays.seen, [&](const Relays::Seen& r) {
        return r.box == theirs.box || (r.body.contains("post") && r.body["post"] == x.postFor(theirs).toStdString());
    }));
    EXPECT_TRUE(x.cards.sent.empty());
}

TEST(AgentExchange, RecordsOfAgentsNoLongerStoredArePruned)
{
    Exchange x;
    const auto agent = x.agent();
    x.sync();
    ASSERT_TRUE(x.record(agent));
    // Deletes the entry itself. An agent marked as removed stays in the store and keeps its
    // record.
    x.shared.remove(AgentStore::keyOf(agent.id));
    x.sync();
    EXPECT_TRUE(x.done.load().empty());
    EXPECT_TRUE(fs::exists(x.done.path())) << "the emptied file is saved";

    Exchange none;
    EXPECT_TRUE(none.sync().empty());
    EXPECT_FALSE(fs::exists(none.done.path())) << "nothing to say writes nothing";
}

/// A pass over an agent this device paired and one paired elsewhere, which waits at the card it sends
/// the latter until the test lets the card go.
struct HeldPass {
    // The scope comes last so that it is destroyed first, while the pass and the flag its
    // coroutine refers to still exist. Both agents are stored before the pass begins.
    Exchange x;
    AgentEntry ours = x.agent();
    AgentEntry theirs = x.agent(home, QStringLiteral("phone-card"));
    std::unique_ptr<AgentExchange> pass = x.exchange();
    bool finished = false;
    Scope scope;

    HeldPass()
    {
        // Set before the pass starts, or the card could go through before the test can act.
        x.cards.hold = true;
        // The lambda takes references as parameters and captures nothing. The lambda object is
        // gone after this statement, while parameters live on in the coroutine's frame.
        scope.spawn([](AgentExchange& pass, bool& finished) -> Task<void> {
            (void)co_await pass.sync();
            finished = true;
        }(*pass, finished));
    }
};

TEST(AgentExchange, AMailboxNotedGoneWhileAPassWaitsOnTheRelayStaysGone)
{
    HeldPass held;
    auto& [x, ours, theirs, pass, finished, scope] = held;
    ASSERT_TRUE(test::waitFor([&] { return x.cards.held.has_value(); }));

    // A parcel to the agent this device paired found its mailbox gone meanwhile.
    x.done.noteGone(ours.id, x.keys.box, x.now);
    // The pass began before the mark was written. It must add its results to the file as it is
    // now, not put back what it read at the start.
    x.cards.held->succeed();
    ASSERT_TRUE(test::waitFor([&] { return finished; }));
    ASSERT_TRUE(x.record(ours));
    EXPECT_TRUE(x.record(ours)->isGone());
    EXPECT_EQ(x.record(theirs)->box, x.keys.box) << "what the pass learned is kept beside it";
    EXPECT_FALSE(x.record(theirs)->isGone());

    // And so after a restart, whose first pass starts from the file.
    x.cards.hold = false;
    EXPECT_TRUE(x.sync().empty());
    // A new object on the same path shows that the mark is in the file and not just remembered.
    EXPECT_TRUE(AgentDoneFile{x.done.path()}.load().at(ours.id).isGone());
}

TEST(AgentExchange, ThePassWritesTheDoneFileOnTheQueueInItsTurn)
{
    HeldPass held;
    auto& [x, ours, theirs, pass, finished, scope] = held;
    ASSERT_TRUE(test::waitFor([&] { return x.cards.held.has_value(); }));

    // Keeps the queue from running jobs, so the pass can get as far as handing over its write and
    // no further.
    test::QueueHold hold{x.queue};
    x.cards.held->succeed();
    QCoreApplication::processEvents();
    EXPECT_FALSE(finished);
    EXPECT_FALSE(fs::exists(x.done.path())) << "written on the calling thread";

    // A gone mailbox noted after the pass queued its write is written after it.
    x.queue.post([done = x.done, id = ours.id, box = x.keys.box, at = x.now] { done.noteGone(id, box, at); });
    // The write of the pass now runs first and the mark second, so the result shows that neither
    // undoes the other.
    hold.release();
    ASSERT_TRUE(test::waitFor([&] { return finished; }));
    // The pass is finished once its own write is done, and the mark queued behind it may still be
    // running.
    x.queue.pool().waitForDone();
    ASSERT_TRUE(x.record(ours));
    EXPECT_TRUE(x.record(ours)->isGone());
    ASSERT_TRUE(x.record(theirs));
    EXPECT_EQ(x.record(theirs)->box, x.keys.box);
}

/// The shared store; once slow, every read waits until it is let go, as a slow keychain does.
class SlowStore final : public SharedStore {
public:
    // Both flags are atomic because the worker reads the store while the test's thread sets `slow`
    // and waits for `entered`.
    std::atomic<bool> slow = false;
    mutable std::atomic<bool> entered = false;
    std::latch back{1};

    [[nodiscard]] std::optional<QByteArray> read(const QString& key) const override
    {
        if (slow) {
            entered = true;
            // The latch opens once and stays open, so only reads before that moment wait and later
            // ones pass straight through.
            back.wait();
        }
        return inner_.read(key);
    }
    void write(const QByteArray& value, const QString& key) override { inner_.write(value, key); }
    void remove(const QString& key) noexcept override { inner_.remove(key); }
    [[nodiscard]] std::vector<QString> keys(QStringView prefix) const override { return inner_.keys(prefix); }

private:
    MemorySharedStore inner_;
};

TEST(AgentExchangeQuit, AStoreJobCutShortByTheQuitEndsBeforeTheStoreGoes)
{
#ifndef PLIVOK_TEST_ASAN
    GTEST_SKIP() << "only the address sanitizer sees a job run on freed memory";
#else
    Exchange x;
    auto store = std::make_unique<SlowStore>();
    const AgentStore agents{*store};
    // Several agents, so that the job has more keys to read after the first read is let go and
    // would touch the store again if it were freed too early.
    for (int n = 0; n < 3; ++n)
        agents.save(x.agent());
    auto queue = std::make_unique<KeyringWorker>();
    auto pass = x.exchange(agents, queue.get());
    auto owner = std::make_unique<Scope>();
    // Turned on only after the agents are saved, and just before the pass that is meant to block.
    store->slow = true;
    owner->spawn([](AgentExchange& pass) -> Task<void> { (void)co_await pass.sync(); }(*pass));
    // The teardown must begin with a job inside the store, so the test waits until a read has
    // started.
    while (!store->entered)
        std::this_thread::yield();

    // The keychain answers once the exchange's owner is gone, as the quit goes on to free the store.
    std::jthread keychainBack([gone = owner.get(), &back = store->back] {
        test::waitUntilFreed(gone);
        back.count_down();
    });
    // The order of these resets is the test: the scope, the exchange, the queue, then the store.
    // The blocked read is let go only after the scope is freed, so the job may still be running
    // when the queue is destroyed and has to end before the store goes.
    owner.reset();
    pass.reset();
    queue.reset();
    store.reset();
    keychainBack.join();
    // Gives any job left over the chance to run while the sanitizer still watches.
    QThreadPool::globalInstance()->waitForDone();
#endif
}

} // namespace
} // namespace plivok
