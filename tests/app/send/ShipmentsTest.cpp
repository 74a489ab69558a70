#include "app/send/Outbox.h"

#include "kit/parcels/ParcelReceiver.h"
#include "kit/relay/DirectUploader.h"
#include "platform/CurlHttpClient.h"
#include "tests/app/send/SendFixtures.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

/// Counts the relay's delivery-state questions and can take the network away.
struct Network final : HttpClient {
    HttpClient& inner;
    int stateQuestions = 0;
    bool offline = false;
    explicit Network(HttpClient& inner) : inner(inner) {}
    Task<HttpResponse> send(HttpRequest request) override
    {
        if (offline)
            throw HttpError(HttpError::Code::offline, "offline");
        if (request.method == "GET" && !request.url.contains("/api/box"))
            ++stateQuestions;
        co_return co_await inner.send(std::move(request));
    }
};

/// This computer sending over the stand-in relay to a phone with a mailbox of its own.
struct Road {
    fs::path root = test::freshFolder();
    test::InProcessRelay relay;
    SystemClock clock;
    CurlHttpClient curl{clock};
    Network net{curl};
    RelayAccount account = relay.account();
    BoxKeys phoneKeys = BoxKeys::generate();
    DeviceIdentity mac{X25519::PrivateKey::generate()};
    DeviceIdentity phone{X25519::PrivateKey::generate()};
    DeviceCard phoneCard{phone, DeviceKind::iphone, u"Telefon", account.server, phoneKeys.box, phoneKeys.ownPost};
    DirectUploader uploader{net, clock};
    ParcelSender sender{mac.copy(),
                        uploader,
                        root / "parcels",
                        [this](const UrlText& at) { return std::make_shared<BoxClient>(at, net, clock); },
                        test::copyingCleaner(),
                        [this] { return clock.now(); }};
    test::TestPostbox postbox;
    std::unique_ptr<Outbox> outbox;

    Road()
    {
        test::run(std::make_shared<BoxClient>(account.server, curl, clock)->registerBox(phoneKeys, account.token));
        postbox.parcelSender = &sender;
        postbox.account = account;
        postbox.devices = {phoneCard};
        uploader.onProgress = [this](const QString& share, double f) { postbox.progress[share] = f; };
        uploader.onFailure = [this](const QString& share, const QString& why) {
            ADD_FAILURE() << "upload failed: " << why.toStdString();
            postbox.failures[share] = why;
        };
        outbox = std::make_unique<Outbox>(Outbox::Parts{postbox, clock, root / "work"});
    }

    test::PhoneInbox inbox;

    /// The phone's mailbox is read until a parcel came; the phone keeps listening, so receipts go.
    std::vector<std::pair<QString, QByteArray>> receive()
    {
        if (!inbox.receiver)
            inbox.listen(phoneKeys, phone, root / "phone", std::make_shared<BoxClient>(account.server, curl, clock),
                         clock);
        test::waitFor([&] { return !inbox.got.empty(); }, std::chrono::seconds{30});
        return inbox.got;
    }
};

TEST(Shipments, TheRecipientDecryptsTheSameBytesAndNobodyAsksWhileTheMenuIsClosed)
{
    Road road;
    QMimeData data;
    data.setData("text/plain;charset=utf-8", "Zażółć gęślą jaźń");
    ASSERT_TRUE(road.outbox->take(Pasteboard::of(data)));
    const SendTarget phone = road.outbox->ownTargets().front();
    road.outbox->send(phone);
    EXPECT_TRUE(road.outbox->draft().empty());
    ASSERT_EQ(road.outbox->shipments().size(), 1u);
    EXPECT_EQ(road.outbox->phaseText(road.outbox->shipments().front()), "Szyfruję…");
    ASSERT_TRUE(test::waitFor([&] { return road.outbox->shipments().front().parcel.has_value(); }));
    const int before = road.net.stateQuestions;

    const auto got = road.receive();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, "Tekst.txt");
    EXPECT_EQ(got[0].second, "Zażółć gęślą jaźń");
    EXPECT_EQ(road.net.stateQuestions, before) << "the menu is closed: nobody asks the relay";

    road.outbox->setVisible(true);
    ASSERT_TRUE(
        test::waitFor([&] { return road.outbox->shipments().front().phase.which == Shipment::Phase::Case::received; },
                      std::chrono::seconds{30}));
    EXPECT_EQ(road.outbox->phaseText(road.outbox->shipments().front()), "Odebrano");
    ASSERT_TRUE(test::waitFor([&] { return !road.outbox->watching(); }));
    road.outbox->setVisible(false);
}

TEST(Shipments, AMailboxThatIsGoneFallsToTheNextCard)
{
    Road road;
    const DeviceIdentity old{X25519::PrivateKey::generate()};
    const DeviceCard gone{old, DeviceKind::iphone, u"Stary", road.account.server, "skrzynka-ktorej-nie-ma", "post"};
    QMimeData data;
    data.setData("text/plain", "do osoby");
    ASSERT_TRUE(road.outbox->take(Pasteboard::of(data)));
    const SendTarget person{gone, true, false, QStringLiteral("osoba"), {gone, road.phoneCard}};
    road.outbox->send(person);
    ASSERT_TRUE(test::waitFor(
        [&] { return road.outbox->shipments().front().phase.which != Shipment::Phase::Case::encrypting; }));
    const Shipment shipment = road.outbox->shipments().front();
    ASSERT_TRUE(shipment.parcel) << (shipment.phase.failure ? shipment.phase.failure->toStdString() : "failed");
    EXPECT_EQ(shipment.parcel->to, road.phoneCard.id);

    // Removal withdraws the parcel: the phone finds nothing.
    road.outbox->remove(shipment);
    EXPECT_TRUE(road.outbox->shipments().empty());
    EXPECT_EQ(road.postbox.settled, std::vector<QString>{shipment.parcel->share});
    ASSERT_TRUE(test::waitFor([&] {
        try {
            const ParcelState state = test::run(road.sender.state(*shipment.parcel));
            return state != ParcelState::uploading && state != ParcelState::waiting;
        } catch (...) {
            return true;
        }
    }));
}

TEST(Shipments, OfflineSaysSoAndARetryGoesOutLater)
{
    Road road;
    QMimeData data;
    data.setData("text/plain", "bez sieci");
    ASSERT_TRUE(road.outbox->take(Pasteboard::of(data)));
    road.net.offline = true;
    road.outbox->send(road.outbox->ownTargets().front());
    ASSERT_TRUE(
        test::waitFor([&] { return road.outbox->shipments().front().phase.which == Shipment::Phase::Case::failed; }));
    const Shipment failed = road.outbox->shipments().front();
    EXPECT_EQ(failed.phase.failure, "Brak internetu. Spróbuj, gdy będzie zasięg.");
    EXPECT_EQ(road.outbox->phaseText(failed), "Nie doszło");
    EXPECT_TRUE(fs::exists(failed.files.front().url)) << "the text is kept for a retry";

    road.net.offline = false;
    road.outbox->retry(failed);
    ASSERT_EQ(road.outbox->shipments().size(), 1u);
    EXPECT_NE(road.outbox->shipments().front().id, failed.id);
    ASSERT_TRUE(test::waitFor([&] { return road.outbox->shipments().front().parcel.has_value(); }));
    const auto got = road.receive();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second, "bez sieci");
}

} // namespace
} // namespace plivok
