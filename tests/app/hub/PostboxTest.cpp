#include "app/hub/Postbox.h"
#include "app/hub/OwnerSync.h"
#include "app/hub/Station.h"
#include "base/PrivateFile.h"
#include "kit/link/Pairing.h"
#include "kit/link/Uplink.h"
#include "platform/CurlHttpClient.h"
#include "platform/HttpError.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "tests/kit/people/Cards.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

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

// The real client, except for what a test arms: registrations of a mailbox that the relay no longer
// knows, or no network at all.
class Gate final : public HttpClient {
public:
    explicit Gate(HttpClient& real) : real_(real) {}
    int unknownBoxes = 0;
    bool offline = false;
    Task<HttpResponse> send(HttpRequest request) override
    {
        if (offline)
            throw HttpError(HttpError::Code::offline, QStringLiteral("no route"), 7);
        if (request.method == "PUT" && request.url.endsWith("/api/box") && unknownBoxes > 0) {
            --unknownBoxes;
            co_return HttpResponse{404, {}, R"({"error":"not_found"})", request.url};
        }
        co_return co_await real_.send(std::move(request));
    }

private:
    HttpClient& real_;
};

class NoClipboard final : public Clipboard {
public:
    void write(std::span<const Arrival>) override {}
    void writeConcealed(const QString&) override {}
};

using Relay = test::InProcessRelay;

// A real Station and Postbox over memory stores, the stand-in relay and a phone that pairs over the
// local link and sends through the relay with the stand-in phone program.
struct Harness {
    Relay relay;
    fs::path root = test::freshFolder("mac");
    Settings settings{root / "settings.json"};
    MemorySecretStore secrets;
    MemorySharedStore shared;
    SystemClock clock;
    SystemClock linkClock;
    CurlHttpClient curl{clock};
    Gate http{curl};
    NoClipboard clipboard;
    std::unique_ptr<Station> station;
    std::unique_ptr<Postbox> postbox;

    DeviceIdentity phone{X25519::PrivateKey::generate()};
    std::optional<PairingLink> link;

    Harness()
    {
        station = std::make_unique<Station>(Station::Parts{settings,
                                                           secrets,
                                                           shared,
                                                           clock,
                                                           linkClock,
                                                           {root / "Downloads", root / "data", root / "cache"},
                                                           QStringLiteral("Biurko"),
                                                           false,
                                                           false,
                                                           true,
                                                           &clipboard,
                                                           nullptr,
                                                           nullptr});
        station->start(false);
        EXPECT_TRUE(test::waitFor([&] { return station->status() == Station::Status::listening; }));
        makePostbox();
    }
    ~Harness()
    {
        if (station)
            station->setRelay(nullptr);
    }
    void makePostbox()
    {
        if (postbox)
            station->setRelay(nullptr);
        postbox.reset();
        postbox = std::make_unique<Postbox>(
            Postbox::Parts{settings, secrets, shared, http, clock, root / "data", root / "cache", "Biurko"});
        Timing quick;
        quick.statusEvery = quick.watchEvery = std::chrono::milliseconds{100};
        postbox->setReceiverTiming(quick);
        station->setRelay(postbox.get());
        postbox->start();
    }

    Uplink::Endpoint endpoint() const { return {QStringLiteral("127.0.0.1"), *station->port()}; }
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
        return ask(
            PlivRequest::relayAccount(account, phoneCard(), phone.privateKey(), macKey(), std::nullopt, link->key));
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
        PrivateFile::write(QByteArray::fromStdString(relay.relay.addAccount()), phoneFolder / "token");
        QStringList arguments{"parcel",
                              "--relay",
                              relay.url().text(),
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
        BoxClient client{relay.url(), http, clock};
        const auto keys = *postbox->keys();
        return test::run(client.listDeliveries(0, keys.box, keys.readKey)).size();
    }
};

} // namespace

TEST(Postbox, WaitsForTheAccountAndThePhonesParcelLandsOnce)
{
    Harness h;
    EXPECT_TRUE(h.postbox->keychainReady());
    EXPECT_TRUE(h.postbox->wantsAccount()); // it never makes an account of its own
    EXPECT_FALSE(h.postbox->keys());
    EXPECT_TRUE(*h.pair().wantsAccount);

    EXPECT_FALSE(h.handOver(h.relay.account()).error);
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
    Harness h;
    h.pair();
    ASSERT_FALSE(h.handOver(h.relay.account()).error);
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->receiving(); }));
    // The receipt never reaches the relay, so it offers the parcel again.
    h.relay.relay.faults().failNext("/api/delivery/receipt", 1000);
    h.send({"raz.txt"});
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->delivered().count() == 1; }, std::chrono::seconds{30}));

    h.makePostbox();
    h.relay.relay.faults().clear();
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->receiving(); }));
    ASSERT_TRUE(test::waitFor([&] { return h.offered() == 0; }, std::chrono::seconds{30}));
    EXPECT_EQ(h.landed(), 1U);
    EXPECT_EQ(h.station->inbox().size(), 1U);
}

TEST(Postbox, WithTheStationGoneTheParcelStaysOnTheRelay)
{
    Harness h;
    h.pair();
    ASSERT_FALSE(h.handOver(h.relay.account()).error);
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->receiving(); }));
    const auto mac = h.macCard();
    // The phone stays known, but the Station that lands parcels goes.
    auto place = h.station->placer();
    h.station->setRelay(nullptr);
    h.postbox->attach(place, [&] { return std::vector<DeviceCard>{h.phoneCard()}; }, {});
    h.station.reset();
    h.send({"zostaje.txt"}, mac);
    pause(std::chrono::seconds{2});
    EXPECT_EQ(h.landed(), 0U);
    EXPECT_EQ(h.offered(), 1U);
    EXPECT_EQ(h.postbox->delivered().count(), 0U);
}

TEST(Postbox, WithNoPlacingStepAParcelIsRefused)
{
    Relay relay;
    const fs::path root = test::freshFolder("lone");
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
    Harness h;
    h.pair();
    const RelayAccount unknown{h.relay.url(), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAA")};
    ASSERT_FALSE(h.handOver(unknown).error);
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->accountRejected(); }));
    EXPECT_FALSE(h.postbox->receiving());
    EXPECT_FALSE(h.postbox->activeAccount());
    EXPECT_FALSE(h.postbox->deviceCard()->box); // no mailbox to give out
    EXPECT_TRUE(*h.sync().wantsAccount);

    ASSERT_FALSE(h.handOver(h.relay.account()).error);
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->receiving(); }));
    EXPECT_FALSE(h.postbox->accountRejected());
}

TEST(Postbox, AMailboxTheRelayForgotIsMadeAnewAndStoredFirst)
{
    Harness h;
    h.pair();
    h.http.unknownBoxes = 1;
    ASSERT_FALSE(h.handOver(h.relay.account()).error);
    const auto first = *h.postbox->keys();
    ASSERT_TRUE(test::waitFor([&] { return h.postbox->receiving(); }));
    const auto now = *h.postbox->keys();
    EXPECT_NE(now, first);
    EXPECT_EQ(BoxKeys::load(h.secrets, "box"), now);
    EXPECT_EQ(*h.sync().cards->front().box, now.box);
    h.send({"nowa.txt"});
    EXPECT_TRUE(test::waitFor([&] { return h.landed() == 1; }, std::chrono::seconds{30}));
}

TEST(Postbox, AnUnreachableRelayIsTriedAgainEveryMinute)
{
    Relay relay;
    const fs::path root = test::freshFolder("offline");
    Settings settings{root / "settings.json"};
    MemorySecretStore secrets;
    MemorySharedStore shared;
    ManualClock clock;
    CurlHttpClient curl{clock};
    Gate http{curl};
    Postbox postbox{{settings, secrets, shared, http, clock, root / "data", root / "cache", "Biurko"}};
    int ready = 0;
    postbox.onBoxReady = [&] { ++ready; };
    postbox.start();
    http.offline = true;
    EXPECT_FALSE(postbox.saveAccount(relay.account()).error);
    // Offline: the receiver starts with the keys it has, and the mailbox is not confirmed.
    ASSERT_TRUE(test::waitFor([&] { return postbox.receiving(); }));
    pause(std::chrono::milliseconds{300});
    EXPECT_EQ(ready, 0);
    clock.advance(Postbox::retryDelay);
    pause(std::chrono::milliseconds{300});
    EXPECT_EQ(ready, 0); // offline once more: one more minute
    http.offline = false;
    clock.advance(Postbox::retryDelay);
    EXPECT_TRUE(test::waitFor([&] { return ready == 1; }));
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
    ASSERT_TRUE(mac.storeIsShared());
    const auto has = [](const People& people, const DeviceCard& card) {
        return std::ranges::any_of(people.list, [&](const Person& person) { return person.card.pub == card.pub; });
    };
    EXPECT_TRUE(has(mac.store().people(), olaCard));
    EXPECT_TRUE(has(mac.store().people(), ewaCard));
    EXPECT_TRUE(mac.store().isBlocked(rejected)); // the rejected keys come along
    phonePeople.reload();
    EXPECT_TRUE(has(phonePeople.people(), olaCard)); // and Ola is still there for the phone
}

TEST(Postbox, SourceLabelsNameTheSender)
{
    const std::pair<ParcelFrom, QString> cases[] = {
        {ParcelFrom::device(DeviceKind::iphone), "Z iPhone'a"},
        {ParcelFrom::device(DeviceKind::ipad), "Z iPada"},
        {ParcelFrom::device(DeviceKind::mac), "Z Maca"},
        {ParcelFrom::device(DeviceKind::agent), "Od agenta"},
        {ParcelFrom::person("Anna"), "Od: Anna"},
        {ParcelFrom::agent("Kod"), "Od agenta: Kod"},
        {ParcelFrom::link(std::nullopt), "Ktoś przez link"},
    };
    for (const auto& [from, label] : cases)
        EXPECT_EQ(Postbox::sourceLabel(from), label) << label.toStdString();
}
