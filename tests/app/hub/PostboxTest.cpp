#include "app/hub/Postbox.h"
#include "app/hub/ArrivalFiler.h"
#include "app/hub/OwnerSync.h"
#include "app/hub/Station.h"
#include "base/Await.h"
#include "base/Base64Url.h"
#include "base/Log.h"
#include "base/PrivateFile.h"
#include "kit/link/Pairing.h"
#include "kit/link/Uplink.h"
#include "kit/ownid/NameDirectory.h"
#include "kit/parcels/ReceiveError.h"
#include "kit/people/PeopleFile.h"
#include "platform/CurlHttpClient.h"
#include "platform/HttpError.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/app/hub/StationHarness.h"
#include "tests/kit/people/Cards.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/QueueHold.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

// Lets the relay and the receiver work for a while, for checks that something does not happen.
void pause(std::chrono::milliseconds time)
{
    SystemClock clock;
    test::run(
        [](Clock& clock, std::chrono::milliseconds time) -> Task<void> { co_await clock.sleep(time); }(clock, time));
}

// The real client, except for the answers a test arms for one path: a status (0 for no network at
// all), or a hold until the test lets the request through.
class Gate final : public HttpClient {
public:
    explicit Gate(HttpClient& real) : real_(real) {}
    bool offline = false;
    /// The next `times` requests whose URL ends in `path` get `status` (0: no network).
    void arm(const QByteArray& method, const QByteArray& path, int status, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            armed_.push_back({method, path, status});
    }
    void hold(QByteArray path) { held_ = std::move(path); }
    void release()
    {
        held_.clear();
        for (const auto& waiting : std::exchange(waiting_, {}))
            waiting.succeed();
    }
    /// Requests of `method` that went to the server at `server`.
    [[nodiscard]] int askedAt(QByteArrayView method, const UrlText& server) const
    {
        const QByteArray prefix = server.text().toUtf8();
        return int(std::ranges::count_if(
            seen_, [&](const auto& seen) { return seen.first == method && seen.second.startsWith(prefix); }));
    }
    [[nodiscard]] int asked(QByteArrayView method, QByteArrayView path) const
    {
        return int(std::ranges::count_if(
            seen_, [&](const auto& seen) { return seen.first == method && seen.second.endsWith(path); }));
    }

    Task<HttpResponse> send(HttpRequest request) override
    {
        seen_.emplace_back(request.method, request.url);
        if (offline)
            throw HttpError(HttpError::Code::offline, QStringLiteral("no route"), 7);
        if (!held_.isEmpty() && request.url.endsWith(held_))
            co_await suspend<void>([this](Completion<void> done) { waiting_.push_back(std::move(done)); });
        const auto found = std::ranges::find_if(armed_, [&](const Armed& armed) {
            return armed.method == request.method && request.url.endsWith(armed.path);
        });
        if (found != armed_.end()) {
            const int status = found->status;
            armed_.erase(found);
            if (status == 0)
                throw HttpError(HttpError::Code::offline, QStringLiteral("no route"), 7);
            const QByteArray code = status == 404 ? "not_found" : status == 401 ? "unauthorized" : "refused";
            co_return HttpResponse{status, {}, R"({"error":")" + code + R"("})", request.url};
        }
        co_return co_await real_.send(std::move(request));
    }

private:
    struct Armed {
        QByteArray method;
        QByteArray path;
        int status;
    };
    HttpClient& real_;
    std::vector<Armed> armed_;
    std::vector<std::pair<QByteArray, QByteArray>> seen_;
    QByteArray held_;
    std::vector<Completion<void>> waiting_;
};

using Relay = test::InProcessRelay;

// A keychain that answers every call after a while, as one does that waits for its owner's password,
// and remembers which of this computer's own items, or of all its items, the main thread asked for.
class SlowSecrets final : public SecretStore {
public:
    explicit SlowSecrets(std::chrono::milliseconds delay, bool everyItem = false) : delay_(delay), every_(everyItem) {}

    [[nodiscard]] std::optional<QByteArray> load(const QString& key) const override
    {
        wait(key);
        return inner_.load(key);
    }
    void write(const QByteArray& value, const QString& key) override
    {
        wait(key);
        {
            const std::scoped_lock hold(lock_);
            if (refused_ == key)
                throw KeychainError(KeychainError::Case::denied, "refused");
        }
        inner_.write(value, key);
    }
    void remove(const QString& key) noexcept override
    {
        wait(key);
        inner_.remove(key);
    }
    [[nodiscard]] std::vector<QString> askedOnMainThread() const
    {
        const std::scoped_lock hold(lock_);
        return onMain_;
    }
    /// Writes under `key` fail from now on; none does with no key.
    void refuse(std::optional<QString> key)
    {
        const std::scoped_lock hold(lock_);
        refused_ = std::move(key);
    }

private:
    void wait(const QString& key) const
    {
        static const std::set<QString> own{"identity", "relay.account", "box"};
        if (QThread::currentThread() == QCoreApplication::instance()->thread() && (every_ || own.contains(key))) {
            const std::scoped_lock hold(lock_);
            onMain_.push_back(key);
        }
        std::this_thread::sleep_for(delay_);
    }

    std::chrono::milliseconds delay_;
    bool every_;
    MemorySecretStore inner_;
    mutable std::mutex lock_;
    mutable std::vector<QString> onMain_;
    std::optional<QString> refused_;
};

// The store the owner's devices share, counting the calls the main thread makes of it.
class WatchedShared final : public SharedStore {
public:
    [[nodiscard]] std::optional<QByteArray> read(const QString& key) const override
    {
        note();
        return inner_.read(key);
    }
    void write(const QByteArray& value, const QString& key) override
    {
        note();
        inner_.write(value, key);
    }
    void remove(const QString& key) noexcept override
    {
        note();
        inner_.remove(key);
    }
    [[nodiscard]] std::vector<QString> keys(QStringView prefix) const override
    {
        note();
        return inner_.keys(prefix);
    }
    mutable std::atomic<int> onMainThread = 0;

private:
    void note() const
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++onMainThread;
    }
    MemorySharedStore inner_;
};

// Agents the owner paired, counting the calls the main thread makes of the book.
class WatchedBook final : public AgentBook {
public:
    explicit WatchedBook(std::vector<AgentEntry> list) : list_(std::move(list)) {}

    [[nodiscard]] std::vector<AgentEntry> activeEntries() override
    {
        note();
        const std::scoped_lock hold(lock_);
        return list_;
    }
    void purgeRemoved(WallTime) override { note(); }
    void markRemoved(const QString& id, WallTime) override
    {
        note();
        const std::scoped_lock hold(lock_);
        std::erase_if(list_, [&](const AgentEntry& each) { return each.id == id; });
    }
    [[nodiscard]] bool boxGone(const QString&) override { return false; }
    Task<std::size_t> exchange(Exchange) override { co_return 0; }
    std::atomic<int> onMainThread = 0;

private:
    void note()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++onMainThread;
    }
    std::mutex lock_;
    std::vector<AgentEntry> list_;
};

// Until its stores are read on the keyring's thread the people list waits.
void opened(OwnerSync& sync)
{
    ASSERT_TRUE(test::waitFor([&] { return !sync.store().isWaiting(); }));
}

// A Postbox alone, on the manual clock, over the stand-in relay.
struct Lone {
    Relay server;
    fs::path root = test::freshFolder("lone");
    Settings settings{root / "settings.json"};
    MemorySecretStore secrets;
    MemorySharedStore shared;
    ManualClock clock;
    CurlHttpClient curl{clock};
    Gate http{curl};
    Postbox postbox{{settings, secrets, shared, http, clock, root / "data", root / "cache", "Biurko"}};

    Lone()
    {
        postbox.start();
        EXPECT_TRUE(test::waitFor([&] { return postbox.keychainReady(); }));
    }
    void connect()
    {
        EXPECT_FALSE(test::run(postbox.saveAccount(server.account())).error);
        EXPECT_TRUE(test::waitFor([&] { return postbox.receiving(); }));
    }
    std::optional<RelayAccount> mint(const QString& device)
    {
        return test::run(postbox.mintAccount(device, DeviceKind::iphone));
    }
};

// The real Station and Postbox over the stand-in relay, and a phone that pairs over the local link and
// sends through the relay with the stand-in phone program.
struct Road : test::Harness {
    Relay server;
    CurlHttpClient curl{clock};
    Gate http{curl};
    std::unique_ptr<Postbox> postbox;

    DeviceIdentity phone{X25519::PrivateKey::generate()};
    std::optional<PairingLink> link;

    Road() { makePostbox(); }
    ~Road()
    {
        if (station)
            station->setRelay(nullptr);
    }
    // A new Postbox, as after a restart of the program.
    void makePostbox()
    {
        if (postbox)
            station->setRelay(nullptr);
        postbox.reset();
        postbox = std::make_unique<Postbox>(
            Postbox::Parts{settings, keys, shared, http, clock, root / "data", root / "cache", "Biurko"});
        Timing quick;
        quick.statusEvery = quick.watchEvery = std::chrono::milliseconds{100};
        postbox->setReceiverTiming(quick);
        relay = postbox.get();
        station->setRelay(postbox.get());
        postbox->start();
        EXPECT_TRUE(test::waitFor([&] { return postbox->keychainReady(); }));
    }

    DeviceCard phoneCard() const { return DeviceCard(phone, DeviceKind::iphone, u"iPhone"); }
    QByteArray macKey() const { return bytesOf(postbox->identity()->publicKey()).toByteArray(); }
    PlivResponse ask(const PlivRequest& request)
    {
        return test::run(Uplink::request(request, {}, endpoint(), link->deviceKey(), clock, std::chrono::seconds{10}));
    }

    // Says hello with the standing code and syncs, so the phone counts as one of the owner's devices.
    PlivResponse pair()
    {
        link = station->legacyPairingLink();
        const auto hello = ask(PlivRequest::hello(std::nullopt, "iPhone", "Ania", link->deviceKey()));
        EXPECT_FALSE(hello.error);
        return sync();
    }
    PlivResponse sync()
    {
        return ask(PlivRequest::sync(phoneCard(), phone.privateKey(), macKey(), true, std::nullopt, link->key));
    }
    PlivResponse handOver(RelayAccount account)
    {
        return ask(PlivRequest::relayAccount(std::move(account), phoneCard(), phone.privateKey(), macKey(),
                                             std::nullopt, link->key));
    }
    // Paired, with an account from the phone, and receiving.
    void connect()
    {
        pair();
        ASSERT_FALSE(handOver(server.account()).error);
        ASSERT_TRUE(test::waitFor([&] { return postbox->receiving(); }));
    }

    // The stand-in phone program sends the files through the relay to the card the Mac gave out.
    DeviceCard macCard()
    {
        const auto reply = sync();
        EXPECT_TRUE(reply.cards && !reply.cards->empty());
        return reply.cards->front();
    }
    void send(const std::vector<QString>& names, std::optional<DeviceCard> to = std::nullopt)
    {
        if (!to)
            to = macCard();
        const fs::path phoneFolder = test::freshFolder("phone");
        PrivateFile::write(phone.privateKey().raw().view().toByteArray(), phoneFolder / "key");
        PrivateFile::write(Json::encode(*to), phoneFolder / "mac.json");
        PrivateFile::write(QByteArray::fromStdString(server.relay.addAccount()), phoneFolder / "token");
        QStringList arguments{"parcel",
                              "--relay",
                              server.url().text(),
                              "--identity",
                              QString::fromStdString((phoneFolder / "key").string()),
                              "--to",
                              QString::fromStdString((phoneFolder / "mac.json").string()),
                              "--token-file",
                              QString::fromStdString((phoneFolder / "token").string())};
        for (const auto& name : names) {
            PrivateFile::write(name.toUtf8(), phoneFolder / name.toStdString());
            arguments << QString::fromStdString((phoneFolder / name.toStdString()).string());
        }
        QProcess program;
        program.start(qEnvironmentVariable("PLIVOK_BIN") + "/plivok-phone", arguments);
        ASSERT_TRUE(test::waitFor([&] { return program.state() == QProcess::NotRunning; }, std::chrono::seconds{60}));
        ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }

    std::size_t landed() const
    {
        std::error_code ignored;
        const auto folder = root / "Downloads";
        if (!fs::exists(folder))
            return 0;
        return std::size_t(std::distance(fs::directory_iterator(folder, ignored), fs::directory_iterator()));
    }

    // What the relay still offers this computer's mailbox.
    std::size_t offered()
    {
        BoxClient client{server.url(), http, clock};
        const auto keys = *postbox->keys();
        return test::run(client.listDeliveries(0, keys.box, keys.readKey)).size();
    }
};

} // namespace

TEST(Postbox, WaitsForTheAccountAndThePhonesParcelLandsOnce)
{
    Road h;
    EXPECT_TRUE(h.postbox->keychainReady());
    EXPECT_TRUE(h.postbox->wantsAccount()); // it never makes an account of its own
    EXPECT_FALSE(h.postbox->keys());
    EXPECT_TRUE(*h.pair().wantsAccount);

    EXPECT_FALSE(h.handOver(h.server.account()).error);
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->receiving(); }));
    EXPECT_FALSE(h.postbox->wantsAccount());
    EXPECT_FALSE(*h.sync().wantsAccount);

    h.send({"a.txt", "b.txt"});
    ASSERT_TRUE(test::waitFor([&] { return h.landed() == 2; }, std::chrono::seconds{30}));
    EXPECT_EQ(*PrivateFile::read(h.root / "Downloads" / "b.txt"), "b.txt");
    ASSERT_TRUE(test::waitFor([&] { return h.offered() == 0; }, std::chrono::seconds{30}));
    EXPECT_EQ(h.station->inbox().size(), 2U);
    EXPECT_EQ(h.postbox->delivered().count(), 1U);
}

TEST(Postbox, ATwiceOfferedParcelLandsOnceAlsoAfterARestart)
{
    Road h;
    h.connect();
    // The receipt never reaches the relay, so it offers the parcel again.
    h.server.relay.faults().failNext("/api/delivery/receipt", 1000);
    h.send({"raz.txt"});
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->delivered().count() == 1; }, std::chrono::seconds{30}));

    h.makePostbox();
    h.server.relay.faults().clear();
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->receiving(); }));
    ASSERT_TRUE(test::waitFor([&] { return h.offered() == 0; }, std::chrono::seconds{30}));
    EXPECT_EQ(h.landed(), 1U);
    EXPECT_EQ(h.station->inbox().size(), 1U);
}

// The program stops in the middle of placing a parcel: after its files moved, or after they are in the
// inbox as well, but before the parcel counts as delivered. The relay offers it again after the
// restart, and it lands once.
TEST(Postbox, AParcelCutShortInPlacingLandsOnceAfterARestart)
{
    for (const bool inInbox : {false, true}) {
        Road h;
        h.connect();
        auto place = h.station->placer();
        const auto downloads = h.root / "Downloads";
        h.postbox->attach({
            .place = [&](ReceivedParcel parcel, ParcelFrom from, QString label, std::optional<WallTime>) -> Task<void> {
                if (inInbox)
                    co_await place(parcel, from, label, std::nullopt);
                else
                    (void)ArrivalFiler::file(parcel.items, downloads, h.clock.now());
                co_await h.clock.sleep(std::chrono::hours{1}); // the program dies here
            },
            .ownCards = [&] { return std::vector<DeviceCard>{h.phoneCard()}; },
        });
        h.send({"a.txt", "b.txt"});
        const std::size_t listed = inInbox ? 2 : 0;
        ASSERT_TRUE(test::waitFor([&] { return h.landed() == 2 && h.station->inbox().size() == listed; },
                                  std::chrono::seconds{30}));

        h.makePostbox();
        ASSERT_TRUE(test::waitFor([&] { return h.postbox->delivered().count() == 1; }, std::chrono::seconds{30}));
        ASSERT_TRUE(test::waitFor([&] { return h.offered() == 0; }, std::chrono::seconds{30}));
        EXPECT_EQ(h.landed(), 2U) << inInbox;
        EXPECT_EQ(h.station->inbox().size(), 2U) << inInbox;
        EXPECT_EQ(*PrivateFile::read(downloads / "a.txt"), "a.txt");
    }
}

TEST(Postbox, WithTheStationGoneTheParcelStaysOnTheRelay)
{
    Road h;
    h.connect();
    const auto mac = h.macCard();
    // The phone stays known, but the Station that lands parcels goes.
    auto place = h.station->placer();
    h.station->setRelay(nullptr);
    h.postbox->attach({.place = place, .ownCards = [&] { return std::vector<DeviceCard>{h.phoneCard()}; }});
    h.station.reset();
    h.send({"zostaje.txt"}, mac);
    pause(std::chrono::seconds{2});
    EXPECT_EQ(h.landed(), 0U);
    EXPECT_EQ(h.offered(), 1U);
    EXPECT_EQ(h.postbox->delivered().count(), 0U);
}

// A known phone's parcel that cannot be opened, and one whose objects the relay will not give, each
// reach the Station's hooks once; neither lands.
TEST(Postbox, DamagedAndStuckParcelsOfAKnownPhoneReachTheStation)
{
    Road h;
    Timing quick;
    quick.statusEvery = quick.watchEvery = std::chrono::milliseconds{100};
    quick.quickTries = 1;
    h.postbox->setReceiverTiming(quick);
    std::vector<QString> stuck;
    int damaged = 0;
    h.station->onParcelDamaged = [&] { ++damaged; };
    h.station->onParcelStuck = [&](const QString& headline) { stuck.push_back(headline); };
    h.connect();

    // Sealed for another key than this computer's, so its ticket does not open here.
    const DeviceCard mac = h.macCard();
    const DeviceCard elsewhere(DeviceIdentity(X25519::PrivateKey::generate()), DeviceKind::mac, u"Biurko", mac.server,
                               mac.box, mac.post);
    h.send({"zepsuta.txt"}, elsewhere);
    ASSERT_TRUE(test::waitFor([&] { return damaged == 1; }, std::chrono::seconds{30}));
    ASSERT_TRUE(test::waitFor([&] { return h.offered() == 0; }, std::chrono::seconds{30}));
    EXPECT_TRUE(stuck.empty());

    h.http.arm("GET", "/api/object", 403);
    h.send({"utknela.txt"}, mac);
    ASSERT_TRUE(test::waitFor([&] { return !stuck.empty(); }, std::chrono::seconds{30}));
    EXPECT_EQ(stuck, std::vector<QString>{ReceiverText::receiveFailed()});
    EXPECT_EQ(damaged, 1);
    EXPECT_EQ(h.landed(), 0U);
    EXPECT_EQ(h.offered(), 1U); // it rests, to be tried again later
}

TEST(Postbox, WithNoPlacingStepAParcelIsRefused)
{
    const fs::path root = test::freshFolder("intake");
    Settings settings{root / "settings.json"};
    ManualClock clock;
    ParcelIntake lone{settings, clock, [](const QByteArray&) { return ParcelFrom::device(DeviceKind::iphone); }};
    ReceivedParcel parcel;
    parcel.share = QStringLiteral("s");
    EXPECT_THROW(test::run(lone.deliver(parcel)), PostboxError);
    EXPECT_FALSE(lone.delivered().contains(u"s"));
    EXPECT_FALSE(lone.isPlacing(QStringLiteral("s")));
}

TEST(Postbox, ARefusedTokenAsksThePhoneForAnAccount)
{
    Road h;
    h.pair();
    const RelayAccount unknown{h.server.url(), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAA")};
    ASSERT_FALSE(h.handOver(unknown).error);
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->accountRejected(); }));
    EXPECT_FALSE(h.postbox->receiving());
    EXPECT_FALSE(h.postbox->activeAccount());
    EXPECT_FALSE(h.postbox->deviceCard()->box); // no mailbox to give out
    EXPECT_TRUE(*h.sync().wantsAccount);

    ASSERT_FALSE(h.handOver(h.server.account()).error);
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->receiving(); }));
    EXPECT_FALSE(h.postbox->accountRejected());
}

// Once the phone has handed over the owner's identity, this computer's card still goes out under its
// own name, with the short proof of the owner's key rather than the owner's whole card.
TEST(Postbox, TheOwnCardKeepsItsNameAndCarriesTheShortProof)
{
    Road h;
    h.pair();
    MemorySharedStore phoneShared;
    MemorySecretStore phoneLocal;
    PersonKeeper owner{phoneShared, phoneLocal, PersonKeeper::Role::creates, h.clock};
    owner.update({h.phone.publicKey(), DeviceKind::iphone, std::nullopt, std::nullopt}, QStringLiteral("Ala"));
    ASSERT_TRUE(owner.identity() && owner.ownSignedCard());
    const QByteArray person = bytesOf(owner.identity()->publicKey()).toByteArray();
    const auto reply = h.ask(
        PlivRequest::sync(h.phoneCard(), h.phone.privateKey(), h.macKey(), true, std::nullopt, h.link->key, person,
                          owner.identity()->privateKey().seed().view().toByteArray(), owner.ownSignedCard()));
    ASSERT_FALSE(reply.error);
    ASSERT_TRUE(reply.personCard); // the identity was taken

    const DeviceCard mine = h.macCard();
    EXPECT_EQ(mine.name, u"Biurko");
    ASSERT_TRUE(mine.who);
    EXPECT_TRUE(mine.who->shortForm);
    EXPECT_FALSE(mine.who->card);
    const auto proven = mine.provenPerson({}, h.clock.now());
    ASSERT_TRUE(proven);
    EXPECT_EQ(proven->person, owner.identity()->publicKey());
}

TEST(Postbox, AMailboxTheRelayForgotIsMadeAnewAndStoredFirst)
{
    Road h;
    h.pair();
    h.http.arm("PUT", "/api/box", 404);
    ASSERT_FALSE(h.handOver(h.server.account()).error);
    const auto first = *h.postbox->keys();
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->receiving(); }));
    const auto now = *h.postbox->keys();
    EXPECT_NE(now, first);
    EXPECT_EQ(BoxKeys::load(h.keys, "box"), now);
    EXPECT_EQ(*h.sync().cards->front().box, now.box);
    h.send({"nowa.txt"});
    EXPECT_TRUE(test::waitFor([&] { return h.landed() == 1; }, std::chrono::seconds{30}));
}

TEST(Postbox, ASlowKeychainNeverHoldsTheMainThread)
{
    Relay server;
    const fs::path root = test::freshFolder("slow");
    Settings settings{root / "settings.json"};
    SlowSecrets secrets{std::chrono::milliseconds{300}};
    MemorySharedStore shared;
    ManualClock clock;
    CurlHttpClient curl{clock};
    Gate http{curl};
    Postbox postbox{{settings, secrets, shared, http, clock, root / "data", root / "cache", "Biurko"}};

    const auto before = std::chrono::steady_clock::now();
    postbox.start();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds{100});
    EXPECT_FALSE(postbox.keychainReady()) << "the keychain has not answered yet";
    // Whoever asks meanwhile, as a card being added does, hears once the keychain has answered.
    std::optional<bool> answer;
    Scope asking;
    asking.spawn([](Postbox& postbox, std::optional<bool>& answer) -> Task<void> {
        answer = co_await postbox.keychainAnswer();
    }(postbox, answer));
    EXPECT_FALSE(answer);
    ASSERT_TRUE(test::waitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(postbox.keychainReady());
    EXPECT_TRUE(postbox.identity());

    // The account is written, and the mailbox the relay forgot is replaced, while the loop turns.
    http.arm("PUT", "/api/box", 404);
    int turns = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++turns; });
    ticking.start(10);
    EXPECT_FALSE(test::run(postbox.saveAccount(server.account())).error);
    EXPECT_GE(turns, 10) << "the loop stood while the account was written";
    const auto first = *postbox.keys();
    ASSERT_TRUE(test::waitFor([&] { return postbox.receiving() && postbox.keys() != first; }));
    EXPECT_EQ(secrets.askedOnMainThread(), std::vector<QString>{});
    EXPECT_EQ(BoxKeys::load(secrets, "box"), *postbox.keys());
}

TEST(Postbox, AccountsHandedOverTogetherEachLeaveTheMailboxOfTheOneBefore)
{
    Lone lone;
    lone.connect();
    const auto first = lone.server.account();
    const RelayAccount second{*UrlText::parse(QStringLiteral("https://127.0.0.1:9")), first.token};
    const RelayAccount third{*UrlText::parse(QStringLiteral("https://127.0.0.1:13")), first.token};
    // Two phones hand over an account at once: both wait for the keychain before either is taken.
    Scope scope;
    int done = 0;
    for (const auto& account : {second, third})
        scope.spawn([](Postbox& postbox, RelayAccount account, int& done) -> Task<void> {
            const auto reply = co_await postbox.saveAccount(std::move(account));
            EXPECT_FALSE(reply.error) << reply.error->toStdString();
            ++done;
        }(lone.postbox, account, done));
    ASSERT_TRUE(test::waitFor([&] { return done == 2; }));
    EXPECT_EQ(lone.postbox.account(), third);
    EXPECT_TRUE(test::waitFor([&] {
        return lone.http.askedAt("DELETE", first.server) == 1 && lone.http.askedAt("DELETE", second.server) == 1;
    })) << "the mailbox on the second server is left behind";
}

TEST(Postbox, AnUnreachableRelayIsTriedAgainEveryMinute)
{
    Lone lone;
    int ready = 0;
    const auto listening = lone.postbox.onBoxReady.listen([&] { ++ready; });
    lone.http.offline = true;
    // Offline: the receiver starts with the keys it has, and the mailbox is not confirmed.
    lone.connect();
    pause(std::chrono::milliseconds{300});
    EXPECT_EQ(ready, 0);
    lone.clock.advance(Postbox::retryDelay);
    pause(std::chrono::milliseconds{300});
    EXPECT_EQ(ready, 0); // offline once more: one more minute
    lone.http.offline = false;
    lone.clock.advance(Postbox::retryDelay);
    EXPECT_TRUE(test::waitFor([&] { return ready == 1; }));
}

TEST(Postbox, ARelayThatStopsAnsweringIsToldOnceAndItsReturnOnce)
{
    Lone lone;
    std::vector<std::pair<Log::Level, QString>> lines;
    const Log::Capture capture([&](Log::Level level, QStringView category, QStringView message) {
        if (category == u"skrzynka")
            lines.emplace_back(level, message.toString());
    });
    lone.connect();
    lone.http.offline = true;
    const auto listings = [&] { return lone.http.asked("GET", "/api/deliveries"); };
    // The listing under way when the network went ends, and the next fails at once. The receiver keeps
    // listing, further apart each time: every failure is one more try, not one more line.
    ASSERT_TRUE(test::waitFor([&, before = listings()] { return listings() > before; }));
    for (int i = 0; i < 4; ++i) {
        const int now = listings();
        lone.clock.advance(std::chrono::seconds{60});
        ASSERT_TRUE(test::waitFor([&] { return listings() > now; }));
    }
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].first, Log::Level::warning);
    EXPECT_TRUE(lines[0].second.contains(u"(offline)")) << lines[0].second.toStdString();
    EXPECT_TRUE(lone.postbox.receiving()) << "the receiver keeps trying";

    lone.http.offline = false;
    lone.clock.advance(std::chrono::seconds{60});
    ASSERT_TRUE(test::waitFor([&] { return lines.size() >= 2; }));
    pause(std::chrono::milliseconds{500});
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1].first, Log::Level::notice);
}

TEST(Postbox, MintsATokenForAPhoneAtMostEveryTenMinutes)
{
    Lone lone;
    lone.connect();
    const auto asked = [&] { return lone.http.asked("POST", "/api/device"); };
    const auto first = lone.mint("A");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->server, lone.postbox.account()->server);
    EXPECT_NE(first->token, lone.postbox.account()->token);
    lone.clock.advance(Postbox::mintPause - std::chrono::seconds{1});
    EXPECT_FALSE(lone.mint("A"));
    EXPECT_EQ(asked(), 1);       // not asked at all
    EXPECT_TRUE(lone.mint("B")); // every device counts on its own
    lone.clock.advance(std::chrono::seconds{1});
    EXPECT_TRUE(lone.mint("A"));
    EXPECT_EQ(asked(), 3);
}

TEST(Postbox, OnlyAPassingMintFailureMayBeTriedAgainAtOnce)
{
    struct Case {
        int status; // 0: no network
        bool againAtOnce;
        bool rejects;
    };
    const Case cases[] = {{0, true, false}, {500, true, false}, {403, false, false}, {401, false, true}};
    for (const auto& [status, againAtOnce, rejects] : cases) {
        Lone lone;
        lone.connect();
        lone.http.arm("POST", "/api/device", status);
        EXPECT_FALSE(lone.mint("A")) << status;
        EXPECT_EQ(lone.postbox.accountRejected(), rejects) << status;
        EXPECT_EQ(lone.mint("A").has_value(), againAtOnce) << status;
        EXPECT_EQ(lone.http.asked("POST", "/api/device"), againAtOnce ? 2 : 1) << status;
    }
}

// The account in force when the answer comes decides: a token of a replaced account is thrown away,
// and its refusal rejects nothing.
TEST(Postbox, AMintAnsweredAfterTheAccountChangedGivesNothing)
{
    for (const int status : {200, 401}) {
        Lone lone;
        lone.connect();
        if (status != 200)
            lone.http.arm("POST", "/api/device", status);
        lone.http.hold("/api/device");
        auto minted = lone.postbox.mintAccount("A", DeviceKind::ipad);
        std::optional<std::optional<RelayAccount>> answer;
        auto waiting = [](Task<std::optional<RelayAccount>> task, auto& answer) -> Task<void> {
            answer = co_await std::move(task);
        }(std::move(minted), answer);
        Scope scope;
        scope.spawn(std::move(waiting));
        ASSERT_TRUE(test::waitFor([&] { return lone.http.asked("POST", "/api/device") == 1; }));
        EXPECT_FALSE(test::run(lone.postbox.saveAccount(lone.server.account())).error);
        lone.http.release();
        ASSERT_TRUE(test::waitFor([&] { return answer.has_value(); }));
        EXPECT_FALSE(*answer) << status;
        EXPECT_FALSE(lone.postbox.accountRejected()) << status;
    }
}

// A people file that cannot be written is told once, and once more when writing works again; the line
// names the stored part, never the person.
TEST(OwnerSync, APeopleFileThatCannotBeWrittenIsLoggedOnce)
{
    const fs::path root = test::freshFolder("owner");
    PrivateFile::write("not a folder", root / "blocked");
    MemorySharedStore shared;
    MemorySecretStore secrets;
    SystemClock clock;
    CurlHttpClient http{clock};
    std::vector<std::pair<Log::Level, QString>> lines;
    Log::Capture capture([&](Log::Level level, QStringView category, QStringView message) {
        if (category == u"skrzynka")
            lines.emplace_back(level, message.toString());
    });
    OwnerSync mac{{shared, secrets, clock, http, root / "blocked" / "people.json", std::nullopt, {}, "Biurko"}, {}};
    opened(mac);
    const auto add = [&](char fill) {
        mac.store().change([&](People& people) {
            people.list.push_back(test::entry(test::device(std::uint8_t(fill), u"Ewa Nowak"_s, fill),
                                              Person::State::added, std::nullopt));
        });
        // The store writes on the keyring's thread; what it logs comes once that has answered.
        EXPECT_TRUE(test::waitFor([&] { return !mac.store().isSaving(); }));
    };
    add('E');
    add('F');
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].first, Log::Level::error);
    EXPECT_TRUE(lines[0].second.contains(u"(plik)")) << lines[0].second.toStdString();
    EXPECT_FALSE(lines[0].second.contains(u"Ewa"));

    fs::remove(root / "blocked");
    add('G');
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1].first, Log::Level::notice);
    EXPECT_TRUE(fs::exists(root / "blocked" / "people.json"));
}

// The screens follow the list without asking: a card that came by parcel, even one the list ignores,
// and a change made here are both told.
TEST(OwnerSync, EveryChangeOfThePeopleListIsTold)
{
    const fs::path root = test::freshFolder("owner");
    MemorySharedStore shared;
    MemorySecretStore secrets;
    SystemClock clock;
    CurlHttpClient http{clock};
    int told = 0;
    OwnerSync mac{{shared, secrets, clock, http, root / "people.json", std::nullopt, {}, "Biurko"},
                  {.storeChanged = [&told] { ++told; }}};
    opened(mac);
    told = 0;
    (void)mac.takeCard(test::device(3, u"Ewa"_s, 'E'), std::nullopt);
    EXPECT_EQ(told, 1);
    mac.store().change([](People& people) { people.list.clear(); });
    EXPECT_EQ(told, 2);
}

// The phone that made the owner's identity, and this computer's stores, which count what the main thread
// asks of them.
struct OwnerWatched {
    fs::path root = test::freshFolder("owner");
    WatchedShared shared;
    MemorySecretStore phoneSecrets;
    SlowSecrets macSecrets{std::chrono::milliseconds{0}, true};
    SystemClock clock;
    CurlHttpClient http{clock};
    PersonKeeper phone{shared, phoneSecrets, PersonKeeper::Role::creates, clock};

    OwnerWatched() { phone.update({test::filled(9), DeviceKind::iphone, test::server(), test::box('P')}, "Ania"); }
};

// Opening the menu and waking read what the owner's other devices changed, and check whether the shared
// identity can be used: both ask the stores away from the main thread.
TEST(OwnerSync, ReloadingPeopleAndCheckingTheSharedIdentityLeaveTheMainThreadFree)
{
    OwnerWatched w;
    const AgentEntry agent{"agent-1", "Kod", test::filled(6), test::server(), "skrzynka", "k",
                           "p",       "s",   "telefon",       UnixTime{1.0}};
    WatchedBook book{{agent}};
    OwnerSync mac{{w.shared, w.macSecrets, w.clock, w.http, w.root / "people.json", std::nullopt, {}, "Biurko", &book},
                  {}};
    opened(mac);
    ASSERT_TRUE(mac.storeIsShared());
    // This computer takes up the owner's identity once, writing it there; later notes of its own card
    // change nothing.
    w.shared.onMainThread = 0;
    const DeviceCard own(test::filled(8), DeviceKind::mac, u"Biurko");
    mac.noteOwnDevice(false, own);
    ASSERT_TRUE(test::waitFor([&] { return mac.person().identity().has_value(); }));
    EXPECT_EQ(w.shared.onMainThread, 0);
    PeopleStore phonePeople{w.root / "phone.json", &w.shared, w.phoneSecrets, [&] { return w.clock.now(); }};
    const test::Someone ola;
    const auto olaCard = test::device(4, u"Ola"_s, 'O');
    phonePeople.change(
        [&](People& people) { people.list.push_back(test::entry(olaCard, Person::State::added, test::pinFor(ola))); });

    w.shared.onMainThread = 0;
    mac.noteOwnDevice(false, own);
    mac.refreshStore();
    mac.reloadPeople();
    ASSERT_TRUE(test::waitFor([&] { return mac.store().people().person(olaCard.pub).has_value(); }));
    EXPECT_TRUE(mac.storeIsShared());
    // The agents paired elsewhere come along, and one disconnected here goes, the book asked off it too.
    ASSERT_TRUE(test::waitFor([&] { return mac.agents() == std::vector{agent}; }));
    mac.disconnect(agent);
    ASSERT_TRUE(test::waitFor([&] { return mac.agents().empty(); }));

    // A contact added and a key rejected here are saved there too; the save after the rejection is
    // queued behind it.
    const test::Someone ewa;
    const auto ewaCard = test::device(5, u"Ewa"_s, 'E');
    mac.store().block(test::filled(3));
    mac.store().change(
        [&](People& people) { people.list.push_back(test::entry(ewaCard, Person::State::added, test::pinFor(ewa))); });
    ASSERT_TRUE(test::waitFor([&] { return !mac.store().isSaving(); }));
    EXPECT_EQ(w.shared.onMainThread, 0);
    EXPECT_EQ(book.onMainThread, 0);
    EXPECT_EQ(w.macSecrets.askedOnMainThread(), std::vector<QString>{});
    phonePeople.reload();
    EXPECT_TRUE(phonePeople.people().person(ewaCard.pub).has_value());
    EXPECT_TRUE(phonePeople.isBlocked(test::filled(3)));
}

// The identity a phone hands over in `sync`, and the question whether one is still awaited, are asked
// of the stores away from the main thread; the keeper there takes the identity up all the same.
TEST(OwnerSync, TakingThePhonesIdentityLeavesTheMainThreadFree)
{
    const fs::path root = test::freshFolder("owner");
    WatchedShared shared;
    SlowSecrets macSecrets{std::chrono::milliseconds{0}, true};
    MemorySharedStore phoneShared;
    MemorySecretStore phoneSecrets;
    SystemClock clock;
    CurlHttpClient http{clock};
    PersonKeeper phone{phoneShared, phoneSecrets, PersonKeeper::Role::creates, clock};
    phone.update({test::filled(9), DeviceKind::iphone, test::server(), test::box('P')}, "Ania");
    OwnerSync mac{{shared, macSecrets, clock, http, root / "people.json", std::nullopt, {}, "Biurko"}, {}};
    mac.noteOwnDevice(false, DeviceCard(test::filled(8), DeviceKind::mac, u"Biurko"));
    ASSERT_TRUE(test::waitFor([&] { return mac.person().lastDevice().has_value(); }));

    shared.onMainThread = 0;
    const auto before = macSecrets.askedOnMainThread().size();
    EXPECT_EQ(test::run(mac.waitingForIdentity()), true);
    const QByteArray person = bytesOf(phone.identity()->publicKey()).toByteArray();
    const QByteArray secret = phone.identity()->privateKey().seed().view().toByteArray();
    const auto card = test::run(mac.takePerson(person, secret, phone.ownSignedCard()));
    ASSERT_TRUE(card);
    ASSERT_TRUE(mac.person().identity());
    EXPECT_EQ(mac.person().identity()->publicKey(), phone.identity()->publicKey());
    EXPECT_EQ(card->verified()->person, phone.identity()->publicKey());
    EXPECT_EQ(test::run(mac.waitingForIdentity()), false);
    EXPECT_FALSE(test::run(mac.takePerson(person, secret, phone.ownSignedCard()))) << "taken once only";
    // The people screens present this computer with the owner's whole card, move note and all.
    EXPECT_TRUE(mac.person().who(DeviceCard(test::filled(8), DeviceKind::mac, u"Biurko"), false).who->card);
    EXPECT_EQ(shared.onMainThread, 0);
    EXPECT_EQ(macSecrets.askedOnMainThread().size(), before);
}

// The people list is first read, and read again for the other binding, away from the main thread; what
// is added before the first reading is kept; an agent sender is checked against the book read there.
TEST(OwnerSync, OpeningThePeopleListAndTrustingAnAgentLeaveTheMainThreadFree)
{
    const fs::path root = test::freshFolder("owner");
    const auto ewa = test::device(3, u"Ewa"_s, 'E');
    const auto ola = test::device(4, u"Ola"_s, 'O');
    People saved;
    saved.list.push_back(test::entry(ewa, Person::State::added, std::nullopt));
    PeopleFile::save(saved, root / "people.json");
    WatchedShared shared;
    SlowSecrets macSecrets{std::chrono::milliseconds{100}, true};
    MemorySecretStore phoneSecrets;
    SystemClock clock;
    CurlHttpClient http{clock};
    const AgentEntry agent{"agent-1", "Kod", test::filled(6), test::server(), "skrzynka", "k",
                           "p",       "s",   "telefon",       UnixTime{1.0}};
    WatchedBook book{{agent}};

    OwnerSync mac{{shared, macSecrets, clock, http, root / "people.json", std::nullopt, {}, "Biurko", &book}, {}};
    EXPECT_EQ(shared.onMainThread, 0);
    EXPECT_TRUE(macSecrets.askedOnMainThread().empty());
    ASSERT_TRUE(mac.store().isWaiting());
    mac.store().change(
        [&](People& people) { people.list.push_back(test::entry(ola, Person::State::added, std::nullopt)); });
    ASSERT_TRUE(test::waitFor([&] { return !mac.store().isWaiting(); }));
    EXPECT_TRUE(mac.store().people().person(ewa.pub).has_value());
    EXPECT_TRUE(mac.store().people().person(ola.pub).has_value());
    EXPECT_FALSE(mac.storeIsShared());

    // The phone makes the owner's identity, and this computer has taken it up as a start before did:
    // the list moves to the shared store, read off the main thread.
    PersonKeeper phone{shared, phoneSecrets, PersonKeeper::Role::creates, clock};
    phone.update({test::filled(9), DeviceKind::iphone, test::server(), test::box('P')}, "Ania");
    const DeviceCard own(test::filled(8), DeviceKind::mac, u"Biurko");
    PersonKeeper(shared, macSecrets, PersonKeeper::Role::receives, clock)
        .update({own.pub, own.kind, own.server, own.box}, "Biurko");
    shared.onMainThread = 0;
    const auto before = macSecrets.askedOnMainThread().size();
    mac.noteOwnDevice(false, own);
    ASSERT_TRUE(test::waitFor([&] { return mac.storeIsShared(); }, std::chrono::seconds{30}));

    mac.reloadPeople();
    ASSERT_TRUE(test::waitFor([&] { return mac.agents() == std::vector{agent}; }, std::chrono::seconds{30}));
    book.onMainThread = 0;
    EXPECT_EQ(test::run(mac.trust(agent.pub, {})), SenderTrust::agent);
    // Another device removed the agent: the next delivery of it finds out.
    std::thread([&] { book.markRemoved(agent.id, clock.now()); }).join();
    EXPECT_EQ(test::run(mac.trust(agent.pub, {})), SenderTrust::unknown);
    EXPECT_TRUE(mac.agents().empty());
    EXPECT_EQ(book.onMainThread, 0);
    EXPECT_EQ(shared.onMainThread, 0);
    EXPECT_EQ(macSecrets.askedOnMainThread().size(), before);
}

// Taking up the owner's shared identity binds the people list to the shared store. The list that the
// owner's devices share there is kept, and nobody the other devices added goes.
TEST(OwnerSync, SwitchingToTheSharedStoreKeepsOtherDevicesContacts)
{
    const fs::path root = test::freshFolder("owner");
    MemorySharedStore shared;
    MemorySecretStore phoneSecrets;
    MemorySecretStore macSecrets;
    SystemClock clock;
    CurlHttpClient http{clock};
    OwnerSync mac{{shared, macSecrets, clock, http, root / "people.json", std::nullopt, {}, "Biurko"}, {}};
    opened(mac);
    ASSERT_FALSE(mac.storeIsShared());
    const test::Someone ewa;
    const auto ewaCard = test::device(3, u"Ewa"_s, 'E');
    mac.store().change(
        [&](People& people) { people.list.push_back(test::entry(ewaCard, Person::State::added, test::pinFor(ewa))); });

    // The phone makes the owner's identity and adds Ola, both in the shared store.
    PersonKeeper phone{shared, phoneSecrets, PersonKeeper::Role::creates, clock};
    phone.update({test::filled(9), DeviceKind::iphone, test::server(), test::box('P')}, "Ania");
    PeopleStore phonePeople{root / "phone.json", &shared, phoneSecrets, [&] { return clock.now(); }};
    const test::Someone ola;
    const auto olaCard = test::device(4, u"Ola"_s, 'O');
    phonePeople.change(
        [&](People& people) { people.list.push_back(test::entry(olaCard, Person::State::added, test::pinFor(ola))); });
    const Key32 rejected = test::filled(7);
    mac.store().block(rejected);

    mac.noteOwnDevice(false, DeviceCard(test::filled(8), DeviceKind::mac, u"Biurko"));
    ASSERT_TRUE(test::waitFor([&] { return mac.storeIsShared(); }));
    const auto has = [](const People& people, const DeviceCard& card) {
        return std::ranges::any_of(people.list, [&](const Person& person) { return person.card.pub == card.pub; });
    };
    EXPECT_TRUE(has(mac.store().people(), olaCard));
    EXPECT_TRUE(has(mac.store().people(), ewaCard));
    EXPECT_TRUE(mac.store().isBlocked(rejected)); // the rejected keys come along
    phonePeople.reload();
    EXPECT_TRUE(has(phonePeople.people(), olaCard)); // and Ola is still there for the phone
}

// The owner's two devices over the store they share: the phone, and this computer, whose list lives in
// the file alone until it takes up the owner's identity.
struct TwoDevices {
    fs::path root = test::freshFolder("owner");
    MemorySharedStore shared;
    MemorySecretStore phoneSecrets;
    MemorySecretStore macSecrets;
    SystemClock clock;
    CurlHttpClient http{clock};
    KeyringWorker keyring;
    PersonKeeper phone{shared, phoneSecrets, PersonKeeper::Role::creates, clock};
    PeopleStore phonePeople{root / "phone.json", &shared, phoneSecrets, [this] { return clock.now(); }};
    test::Someone ewa;
    test::Someone ola;
    DeviceCard ewaCard = test::device(3, u"Ewa"_s, 'E');
    DeviceCard olaCard = test::device(4, u"Ola"_s, 'O');
    fs::path peopleFile;
    std::unique_ptr<OwnerSync> mac;

    /// With `overflowLeft`, this computer still notes an item of an earlier binding that the shared
    /// store does not hold whole, which the store bound next forgets and saves while it is made.
    explicit TwoDevices(bool overflowLeft, std::optional<fs::path> file = std::nullopt)
        : peopleFile(file.value_or(root / "people.json"))
    {
        if (overflowLeft)
            macSecrets.write(Json::encode(std::map<QString, QString>{
                                 {PeopleStore::itemKey(test::filled(5)), PeopleStore::fingerprint("earlier")}}),
                             u"people.overflow"_s);
        start();
    }
    void start()
    {
        mac.reset();
        mac = std::make_unique<OwnerSync>(
            OwnerSync::Parts{
                shared, macSecrets, clock, http, peopleFile, std::nullopt, {}, "Biurko", nullptr, &keyring},
            OwnerSync::Hooks{});
    }
    static void add(PeopleStore& store, const DeviceCard& card, const test::Someone& who)
    {
        store.change(
            [&](People& people) { people.list.push_back(test::entry(card, Person::State::added, test::pinFor(who))); });
    }
    /// The phone makes the owner's identity and lists Ewa and Ola; this computer takes the identity up
    /// while its file's store still writes, a save under way and one owed, both listing them too.
    void bindWhileTheFileIsWritten()
    {
        opened(*mac);
        ASSERT_FALSE(mac->storeIsShared());
        phone.update({test::filled(9), DeviceKind::iphone, test::server(), test::box('P')}, "Ania");
        add(phonePeople, ewaCard, ewa);
        add(phonePeople, olaCard, ola);
        const DeviceCard own(test::filled(8), DeviceKind::mac, u"Biurko");
        PersonKeeper(shared, macSecrets, PersonKeeper::Role::receives, clock)
            .update({own.pub, own.kind, own.server, own.box}, "Biurko");
        test::QueueHold held{keyring};
        mac->refreshStore();
        add(mac->store(), ewaCard, ewa);
        add(mac->store(), olaCard, ola);
        ASSERT_TRUE(mac->store().isSaving());
        held.release();
        ASSERT_TRUE(test::waitFor([&] { return mac->storeIsShared(); }));
        ASSERT_TRUE(mac->store().people().person(olaCard.pub).has_value());
    }
    /// Until every write asked for so far is done.
    void settled()
    {
        ASSERT_TRUE(test::waitFor([&] { return !mac->store().isSaving(); }));
        keyring.pool().waitForDone();
    }
    [[nodiscard]] std::vector<Person> inFile() const { return PeopleFile::load(peopleFile).people.list; }
    /// The phone makes the owner's identity, and this computer takes it up.
    void bind()
    {
        phone.update({test::filled(9), DeviceKind::iphone, test::server(), test::box('P')}, "Ania");
        const DeviceCard own(test::filled(8), DeviceKind::mac, u"Biurko");
        PersonKeeper(shared, macSecrets, PersonKeeper::Role::receives, clock)
            .update({own.pub, own.kind, own.server, own.box}, "Biurko");
        mac->refreshStore();
        ASSERT_TRUE(test::waitFor([&] { return mac->storeIsShared(); }));
        ASSERT_NO_FATAL_FAILURE(settled());
    }
    static void remove(PeopleStore& store, const test::Someone& who)
    {
        store.change([&](People& people) {
            std::erase_if(people.list,
                          [&](const Person& person) { return person.pin && person.pin->person == who.key(); });
        });
    }
};

// Ola is on both devices; the owner removes her on this computer before it takes up the identity, so
// that no shared store holds its list. The binding writes her removal there: she stays removed here, on
// the phone and after a restart.
TEST(OwnerSync, APersonRemovedBeforeTheBindingStaysRemovedOnBothDevices)
{
    TwoDevices devices{false};
    opened(*devices.mac);
    TwoDevices::add(devices.mac->store(), devices.olaCard, devices.ola);
    TwoDevices::add(devices.mac->store(), devices.ewaCard, devices.ewa);
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    TwoDevices::add(devices.phonePeople, devices.olaCard, devices.ola);
    TwoDevices::remove(devices.mac->store(), devices.ola);

    ASSERT_NO_FATAL_FAILURE(devices.bind());
    EXPECT_FALSE(devices.mac->store().people().person(devices.olaCard.pub).has_value());
    EXPECT_TRUE(devices.mac->store().people().person(devices.ewaCard.pub).has_value());
    EXPECT_EQ(devices.phonePeople.reload().removed.size(), 1U);
    EXPECT_FALSE(devices.phonePeople.people().person(devices.olaCard.pub).has_value());

    devices.start();
    opened(*devices.mac);
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    EXPECT_FALSE(devices.mac->store().people().person(devices.olaCard.pub).has_value());
    EXPECT_TRUE(devices.mac->store().people().person(devices.ewaCard.pub).has_value());
}

// The file could not be written when Ewa, whom only the file keeps, was added; it can again by the
// binding. The bound store knows the file does not hold her, and writes it: she is there after a restart.
TEST(OwnerSync, AFileLeftStaleByAFailedWriteIsWrittenAfterTheBinding)
{
    const fs::path root = test::freshFolder("stale");
    PrivateFile::write("not a folder", root / "blocked");
    TwoDevices devices{false, root / "blocked" / "people.json"};
    opened(*devices.mac);
    devices.mac->store().change([&](People& people) {
        people.list.push_back(test::entry(devices.ewaCard, Person::State::added, std::nullopt));
    });
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    ASSERT_TRUE(devices.mac->store().writeProblem());
    fs::remove(root / "blocked");

    ASSERT_NO_FATAL_FAILURE(devices.bind());
    devices.mac->store().change([](People&) {});
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    ASSERT_EQ(devices.inFile().size(), 1U);
    EXPECT_EQ(devices.inFile().front().card.pub, devices.ewaCard.pub);
}

// The file did not read at start, and the owner added Zosia in this run: the binding keeps her, the
// next save takes her to the phone, and the unreadable file stays as it was.
TEST(OwnerSync, ContactsAddedOverAnUnreadableFileOutliveTheBinding)
{
    const fs::path root = test::freshFolder("unreadable");
    PrivateFile::write("{not json", root / "people.json");
    TwoDevices devices{false, root / "people.json"};
    opened(*devices.mac);
    ASSERT_TRUE(devices.mac->store().problem());
    const test::Someone zosia;
    const auto zosiaCard = test::device(7, u"Zosia"_s, 'Z');
    TwoDevices::add(devices.mac->store(), zosiaCard, zosia);

    ASSERT_NO_FATAL_FAILURE(devices.bind());
    EXPECT_TRUE(devices.mac->store().people().person(zosiaCard.pub).has_value());
    devices.mac->store().change([](People&) {});
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    devices.phonePeople.reload();
    EXPECT_TRUE(devices.phonePeople.people().person(zosiaCard.pub).has_value());
    EXPECT_EQ(PrivateFile::read(root / "people.json"), QByteArray("{not json"));
}

// The shared identity is taken up while the file's store still writes. What that store owes lands
// before anything the bound store writes, even what the bound store writes while it is made, and the
// bound store writes the file after it, so the file is not left with a list it no longer keeps.
TEST(OwnerSync, TheStoreBeforeABindingWritesNothingOverTheStoreAfterIt)
{
    for (const bool overflowLeft : {false, true}) {
        TwoDevices devices{overflowLeft};
        ASSERT_NO_FATAL_FAILURE(devices.bindWhileTheFileIsWritten()) << overflowLeft;
        devices.mac->store().change([](People&) {});
        ASSERT_NO_FATAL_FAILURE(devices.settled());
        // Both fit the shared store, so the file, which keeps only whom it does not hold, keeps nobody.
        EXPECT_EQ(devices.inFile().size(), 0U) << overflowLeft;
    }
}

// Ola, removed on this computer after such a binding, stays removed on both devices once it starts
// again: nothing brings her back from the file over her own tombstone.
TEST(OwnerSync, APersonRemovedAfterABindingStaysRemovedAfterARestart)
{
    TwoDevices devices{true};
    ASSERT_NO_FATAL_FAILURE(devices.bindWhileTheFileIsWritten());
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    const Key32 olaKey = devices.ola.key();
    devices.mac->store().change([&](People& people) {
        std::erase_if(people.list, [&](const Person& person) { return person.pin && person.pin->person == olaKey; });
    });
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    EXPECT_EQ(devices.phonePeople.reload().removed.size(), 1U);

    devices.start();
    opened(*devices.mac);
    ASSERT_TRUE(devices.mac->storeIsShared());
    devices.mac->reloadPeople();
    // Answers come back in the order asked, so the reload has taken in what it read once this one is back.
    (void)test::run(devices.mac->waitingForIdentity());
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    EXPECT_FALSE(devices.mac->store().people().person(devices.olaCard.pub).has_value());
    EXPECT_TRUE(devices.mac->store().people().person(devices.ewaCard.pub).has_value());

    EXPECT_TRUE(devices.phonePeople.reload().arrived.empty());
    EXPECT_FALSE(devices.phonePeople.people().person(devices.olaCard.pub).has_value());
    const auto item = PeopleStore::readEntry(*devices.shared.read(PeopleStore::itemKey(olaKey)), olaKey);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->removed.has_value());
}

// While the stores for the binding are being read, the owner adds Zosia on this computer and removes
// Iza, whom only its file knew. The bound store starts from the list as the file's store holds it at
// the switch, not from the file as it was read: Zosia reaches the phone, and Iza does not come back.
TEST(OwnerSync, WhatTheOwnerChangesWhileABindingIsReadIsCarriedIntoTheBoundStore)
{
    TwoDevices devices{false};
    auto& mac = *devices.mac;
    opened(mac);
    const test::Someone iza;
    const test::Someone zosia;
    const auto izaCard = test::device(6, u"Iza"_s, 'I');
    const auto zosiaCard = test::device(7, u"Zosia"_s, 'Z');
    TwoDevices::add(mac.store(), izaCard, iza);
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    ASSERT_EQ(devices.inFile().size(), 1U);
    devices.phone.update({test::filled(9), DeviceKind::iphone, test::server(), test::box('P')}, "Ania");
    TwoDevices::add(devices.phonePeople, devices.ewaCard, devices.ewa);
    const DeviceCard own(test::filled(8), DeviceKind::mac, u"Biurko");
    PersonKeeper(devices.shared, devices.macSecrets, PersonKeeper::Role::receives, devices.clock)
        .update({own.pub, own.kind, own.server, own.box}, "Biurko");

    {
        const test::QueueHold held{devices.keyring};
        mac.refreshStore();
        TwoDevices::add(mac.store(), zosiaCard, zosia);
        mac.store().change([&](People& people) {
            std::erase_if(people.list, [&](const Person& person) { return person.pin->person == iza.key(); });
        });
    }
    ASSERT_TRUE(test::waitFor([&] { return mac.storeIsShared(); }));
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    const auto& list = mac.store().people();
    EXPECT_TRUE(list.person(zosiaCard.pub).has_value());
    EXPECT_FALSE(list.person(izaCard.pub).has_value());
    EXPECT_TRUE(list.person(devices.ewaCard.pub).has_value());

    // The next save takes Zosia from the file into the shared store, where the phone finds her.
    mac.store().change([](People&) {});
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    EXPECT_EQ(devices.inFile().size(), 0U);
    devices.phonePeople.reload();
    EXPECT_TRUE(devices.phonePeople.people().person(zosiaCard.pub).has_value());
    EXPECT_FALSE(devices.phonePeople.people().person(izaCard.pub).has_value());

    devices.start();
    opened(*devices.mac);
    ASSERT_NO_FATAL_FAILURE(devices.settled());
    EXPECT_TRUE(devices.mac->store().people().person(zosiaCard.pub).has_value());
    EXPECT_FALSE(devices.mac->store().people().person(izaCard.pub).has_value());
}

// The keeper on the keyring's thread alone writes what the owner's note changes. When its write fails,
// the keeper here tells of it and writes nothing itself, so no write of these entries goes outside
// the keyring's queue; the next note takes the identity up.
TEST(OwnerSync, AFailedWriteOfTheOwnPersonIsNotMadeAgainOnTheMainThread)
{
    OwnerWatched w;
    OwnerSync mac{{w.shared, w.macSecrets, w.clock, w.http, w.root / "people.json", std::nullopt, {}, "Biurko"}, {}};
    opened(mac);
    const DeviceCard own(test::filled(8), DeviceKind::mac, u"Biurko");
    w.macSecrets.refuse(QString::fromLatin1(PersonKeeper::usedKey));
    w.shared.onMainThread = 0;
    const auto before = w.macSecrets.askedOnMainThread().size();

    mac.noteOwnDevice(false, own);
    // Answers come back in the order asked: the note has been taken up once this one is back.
    (void)test::run(mac.waitingForIdentity());
    EXPECT_FALSE(mac.person().identity());
    EXPECT_EQ(w.shared.onMainThread, 0);
    EXPECT_EQ(w.macSecrets.askedOnMainThread().size(), before);

    w.macSecrets.refuse(std::nullopt);
    mac.noteOwnDevice(false, own);
    ASSERT_TRUE(test::waitFor([&] { return mac.person().identity().has_value(); }));
    EXPECT_EQ(mac.person().identity()->publicKey(), w.phone.identity()->publicKey());
    EXPECT_EQ(mac.person().lastDevice()->pub, own.pub);
    EXPECT_TRUE(mac.person().ownSignedCard());
    EXPECT_EQ(w.shared.onMainThread, 0);
    EXPECT_EQ(w.macSecrets.askedOnMainThread().size(), before);
}

// The @name upkeep asks and writes the owner's entries where the notes are taken up, on the keyring's
// thread and in its one order: runs that fail to record the card, then publish it and forget a find key
// of another place, ask nothing of the stores on the main thread, and what they wrote is in them.
TEST(OwnerSync, TheNameUpkeepWritesTheOwnersEntriesOnlyInTheKeyringsQueue)
{
    Relay relay;
    OwnerWatched w;
    const std::vector keys{*Base64Url::decode(QString::fromStdString(relay.relay.nameKey()))};
    // The phone claims the owner's @name, as its owner did there.
    NameDirectory directory{relay.url(), w.http};
    NameKeeper phoneNames{w.phone, directory, {}, keys, w.clock};
    test::run(phoneNames.claim(u"ania"_s, relay.account().token, std::nullopt, relay.url()));
    ASSERT_EQ(w.phone.own()->handle, u"ania"_s);

    OwnerSync mac{{w.shared, w.macSecrets, w.clock, w.http, w.root / "people.json", relay.url(), keys, "Biurko"}, {}};
    opened(mac);
    const DeviceCard own(test::filled(8), DeviceKind::mac, u"Biurko");
    mac.noteOwnDevice(false, own);
    ASSERT_TRUE(test::waitFor([&] { return mac.person().identity().has_value(); }));
    ASSERT_GT(mac.person().card()->seq, mac.person().own()->listed.value_or(0)) << "this computer joined the card";
    const BoxKeys box{Base64Url::encode(QByteArray(16, 'b')), Base64Url::encode(QByteArray(32, 'r')),
                      Base64Url::encode(QByteArray(32, 'o'))};
    const FindKey elsewhere{BoxKeys::random256(), relay.url(), Base64Url::encode(QByteArray(16, 'z'))};
    const auto onAnotherThread = [&](auto work) { std::thread([&] { work(); }).join(); };
    onAnotherThread([&] {
        PersonKeeper(w.shared, w.macSecrets, PersonKeeper::Role::receives, w.clock).storeFindKeys({elsewhere});
    });

    w.shared.onMainThread = 0;
    const auto before = w.macSecrets.askedOnMainThread().size();
    // A write refused there fails the recording of the publication; nothing is tried again here.
    w.macSecrets.refuse(QString::fromLatin1(PersonKeeper::usedKey));
    test::run(mac.maintainNames(box, relay.url()));
    EXPECT_LT(mac.person().own()->listed.value_or(0), mac.person().card()->seq);
    w.macSecrets.refuse(std::nullopt);
    test::run(mac.maintainNames(box, relay.url()));
    EXPECT_EQ(w.shared.onMainThread, 0);
    EXPECT_EQ(w.macSecrets.askedOnMainThread().size(), before);
    ASSERT_TRUE(mac.person().own() && mac.person().card());
    EXPECT_EQ(mac.person().own()->listed, mac.person().card()->seq) << "the card was published and taken up";

    std::optional<std::int64_t> listed;
    std::vector<FindKey> found{elsewhere};
    onAnotherThread([&] {
        PersonKeeper stored(w.shared, w.macSecrets, PersonKeeper::Role::receives, w.clock);
        stored.update({own.pub, own.kind, own.server, own.box}, "Biurko");
        listed = stored.own()->listed;
        found = stored.findKeys();
        if (const auto card = stored.listedCard(*stored.identity()))
            EXPECT_EQ(card->seq, stored.card()->seq);
        else
            ADD_FAILURE() << "no listed card stored";
    });
    EXPECT_EQ(listed, mac.person().card()->seq);
    EXPECT_TRUE(found.empty()) << "the key of another place is forgotten";
}

TEST(Postbox, SourceLabelsNameTheSender)
{
    const std::pair<ParcelFrom, QString> cases[] = {
        {ParcelFrom::device(DeviceKind::iphone), "Z iPhone'a"},
        {ParcelFrom::device(DeviceKind::ipad), "Z iPada"},
        {ParcelFrom::device(DeviceKind::mac), "Z komputera"},
        {ParcelFrom::device(DeviceKind::agent), "Od agenta"},
        {ParcelFrom::person("Anna"), "Od: Anna"},
        {ParcelFrom::agent("Kod"), "Od agenta: Kod"},
        {ParcelFrom::link(std::nullopt), "Ktoś przez link"},
    };
    for (const auto& [from, label] : cases)
        EXPECT_EQ(Postbox::sourceLabel(from), label) << label.toStdString();
}
