/*
 * Tests the path of a shipment from the Outbox draft through cleaning, encryption and upload to a
 * phone that decrypts it, and back again as a receipt. Road wires the real sender, uploader, media
 * helper and HTTP client to an in-process relay. The sending side goes through Network, which can
 * count, refuse or park requests, while the phone side uses the plain client and is not affected
 * by those switches. A test usually takes something into the draft, sends it, waits for the newest
 * shipment to change phase, and then checks what the phone got. The work is asynchronous, so the
 * checks on its results come after a wait.
 */
#include "app/send/Outbox.h"

#include "base/Await.h"
#include "kit/media/MediaHelper.h"
#include "kit/parcels/ParcelReceiver.h"
#include "kit/relay/DirectUploader.h"
#include "platform/CurlHttpClient.h"
#include "platform/Process.h"
#include "tests/app/send/SendFixtures.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

/// Counts the relay's delivery-state questions, can take the network away, or hold every request so
/// that what is sent stays under way.
struct Network final : HttpClient {
    // Held by reference, so the wrapped client must outlive this one; Road declares `curl` before
    // `net` for that.
    HttpClient& inner;
    int stateQuestions = 0;
    bool offline = false;
    bool hold = false;
    int held = 0;
    explicit Network(HttpClient& inner) : inner(inner) {}
    Task<HttpResponse> send(HttpRequest request) override
    {
        // Checked before `hold`, so with both flags set a request fails at once and is not counted
        // in `held`.
        if (offline)
            throw HttpError(HttpError::Code::offline, "offline");
        // The flag is read once, when a request comes in. Clearing it later lets new requests
        // through but does not release the ones already parked.
        if (hold) {
            ++held;
            // The completion is dropped without being called, so the coroutine stays suspended
            // here and never reaches the inner client.
            co_await suspend<void>([](const Completion<void>&) {}); // never answered
        }
        // Requests under /api/box are mailbox traffic and are left out; the other GETs count as
        // delivery-state questions.
        if (request.method == "GET" && !request.url.contains("/api/box"))
            ++stateQuestions;
        co_return co_await inner.send(std::move(request));
    }
};

fs::path helperProgram()
{
    // Without the variable the helper is looked for in the current folder, so the tests must then
    // be run from where it lies.
    const char* bin = std::getenv("PLIVOK_BIN");
    return fs::path(bin ? bin : ".") / "plivok-media";
}

/// This computer sending over the stand-in relay to a phone with a mailbox of its own. Files are cleaned
/// and HEIF photos copied as JPEG by the real media helper, as in the program.
struct Road {
    // The order of the members matters: later ones are built from earlier ones, such as
    // `phoneCard` from `phone`, `account` and `phoneKeys`. Destruction runs backwards, so the
    // inbox and the Outbox go before the sender, the clients and the relay they use.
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
    ProcessRunner runner{clock};
    MediaHelper media{runner, helperProgram(), root / "media"};
    // The mailbox clients made here go through `net`, as the uploader does, so the switches of
    // Network reach the whole sending side.
    ParcelSender sender{
        mac.copy(),
        uploader,
        root / "parcels",
        [this](const UrlText& at) { return std::make_shared<BoxClient>(at, net, clock); },
        [this](ShareSource source, fs::path folder) { return media.sanitize(std::move(source), std::move(folder)); },
        [this] { return clock.now(); }};
    test::TestPostbox postbox;
    std::unique_ptr<Outbox> outbox;

    Road()
    {
        // Registered through `curl` and before a test can send: `phoneCard` names this mailbox,
        // and the relay has to know it for a delivery to succeed.
        test::run(std::make_shared<BoxClient>(account.server, curl, clock)->registerBox(phoneKeys, account.token));
        postbox.parcelSender = &sender;
        postbox.account = account;
        postbox.devices = {phoneCard};
        // These callbacks keep `this`, so a Road must not be moved. They fill the same maps the
        // Outbox reads through the postbox.
        uploader.onProgress = [this](const QString& share, double f) { postbox.progress[share] = f; };
        uploader.onFailure = [this](const QString& share, const QString& why) {
            // A failure reported here fails the test by itself. Tests that expect a shipment to
            // fail therefore pass only when the failure shows in its phase and not through this
            // callback.
            ADD_FAILURE() << "upload failed: " << why.toStdString();
            postbox.failures[share] = why;
        };
        outbox = std::make_unique<Outbox>(Outbox::Parts{
            postbox, clock, root / "work", nullptr, {}, [this](fs::path file, QString name, fs::path folder) {
                return media.convertToJPEG(std::move(file), std::move(name), std::move(folder));
            }});
    }

    test::PhoneInbox inbox;

    /// The phone's mailbox is read until `count` files came; the phone keeps listening, so receipts go.
    std::vector<std::pair<QString, QByteArray>> receive(std::size_t count = 1)
    {
        // The receiver is made on the first call only. `got` grows across calls, so `count` is the
        // total so far and not the number of new files.
        if (!inbox.receiver)
            inbox.listen(phoneKeys, phone, root / "phone", std::make_shared<BoxClient>(account.server, curl, clock),
                         clock);
        // The result of the wait is not checked: after 30 seconds whatever came is returned, so
        // callers check the size or the content themselves.
        test::waitFor([&] { return inbox.got.size() >= count; }, std::chrono::seconds{30});
        return inbox.got;
    }

    /// Takes a text into the draft and sends it.
    void sendText(const SendTarget& to, const QByteArray& words = "słowa")
    {
        QMimeData data;
        data.setData("text/plain", words);
        // A failed ASSERT leaves only this helper, not the test that called it; the send is
        // skipped and the test goes on.
        ASSERT_TRUE(outbox->take(Pasteboard::of(data)));
        outbox->send(to);
    }

    [[nodiscard]] bool settles()
    {
        // The newest shipment stands at the front, so this speaks of the last send. It needs a
        // list that is not empty.
        return test::waitFor([&] { return outbox->shipments().front().phase.settled(); });
    }
    // Uses the same phone card as the own device, so both kinds of target end in one inbox and
    // differ in the flags alone.
    [[nodiscard]] SendTarget person() const { return {phoneCard, true, false, QStringLiteral("osoba"), {phoneCard}}; }
};

/// A JPEG that says where it was taken.
void photoWithPosition(const fs::path& file)
{
    test::tool("convert", {"-size", "64x48", "gradient:red-blue", test::text(file)});
    // EXIF stores latitude and longitude without a sign, so the N and E references are needed to
    // make the position complete.
    test::tool("exiftool", {"-q", "-overwrite_original", "-GPSLatitude=52.2297", "-GPSLatitudeRef=N",
                            "-GPSLongitude=21.0122", "-GPSLongitudeRef=E", test::text(file)});
}

/// The latitude exiftool reads in the bytes; empty when there is none.
QString latitudeIn(const QByteArray& bytes)
{
    const fs::path file = test::freshFolder("read") / "x.jpg";
    test::writeAll(file, bytes);
    // With -s3 only the value is printed, and -n makes it a decimal number instead of degrees and
    // minutes. Trimming drops the line end, so the result can be compared with "52.2297".
    return QString::fromUtf8(test::tool("exiftool", {"-s3", "-n", "-GPSLatitude", test::text(file)})).trimmed();
}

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
    // Nothing has been waited for since send(), so the shipment is still in its first phase.
    EXPECT_EQ(road.outbox->phaseText(road.outbox->shipments().front()), "Szyfruję…");
    ASSERT_TRUE(test::waitFor([&] { return road.outbox->shipments().front().parcel.has_value(); }));
    // Taken once the parcel exists, so only questions asked from here on can raise the count. The
    // phone's own reading goes through `curl` and doesn't touch it.
    const int before = road.net.stateQuestions;

    const auto got = road.receive();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, "Tekst.txt");
    EXPECT_EQ(got[0].second, "Zażółć gęślą jaźń");
    EXPECT_EQ(road.net.stateQuestions, before) << "the menu is closed: nobody asks the relay";

    // The inbox is still listening, so its receipt can reach the relay; the open menu is what
    // makes the Outbox ask for it.
    road.outbox->setVisible(true);
    ASSERT_TRUE(
        test::waitFor([&] { return road.outbox->shipments().front().phase.which == Shipment::Phase::Case::received; },
                      std::chrono::seconds{30}));
    EXPECT_EQ(road.outbox->phaseText(road.outbox->shipments().front()), "Odebrano");
    // Checked while the menu is still open: the watching ends because the shipment was received,
    // not because the menu closed.
    ASSERT_TRUE(test::waitFor([&] { return !road.outbox->watching(); }));
    road.outbox->setVisible(false);
}

TEST(Shipments, AMailboxThatIsGoneFallsToTheNextCard)
{
    Road road;
    const DeviceIdentity old{X25519::PrivateKey::generate()};
    // The server is the real one but this mailbox was never registered on it, so the attempt fails
    // at the relay and not on the network.
    const DeviceCard gone{old, DeviceKind::iphone, u"Stary", road.account.server, "skrzynka-ktorej-nie-ma", "post"};
    QMimeData data;
    data.setData("text/plain", "do osoby");
    ASSERT_TRUE(road.outbox->take(Pasteboard::of(data)));
    const SendTarget person{gone, true, false, QStringLiteral("osoba"), {gone, road.phoneCard}};
    road.outbox->send(person);
    // Waits for the phase to leave encrypting in either direction, so a failure ends the wait at
    // once and its text appears in the assertion below.
    ASSERT_TRUE(test::waitFor(
        [&] { return road.outbox->shipments().front().phase.which != Shipment::Phase::Case::encrypting; }));
    // A copy, because remove() takes the entry out of the list and the parcel is still needed
    // after that.
    const Shipment shipment = road.outbox->shipments().front();
    ASSERT_TRUE(shipment.parcel) << (shipment.phase.failure ? shipment.phase.failure->toStdString() : "failed");
    EXPECT_EQ(shipment.parcel->to, road.phoneCard.id);

    // Removal withdraws the parcel: the phone finds nothing.
    road.outbox->remove(shipment);
    EXPECT_TRUE(road.outbox->shipments().empty());
    EXPECT_EQ(road.postbox.settled, std::vector<QString>{shipment.parcel->share});
    // The withdrawal may still be running when remove() returns, so the state is polled. A state
    // past uploading and waiting ends the wait, and so does an error in place of a state.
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
    // A retry takes the place of the failed entry under a new id: the list still holds one
    // shipment, but not the same one.
    EXPECT_NE(road.outbox->shipments().front().id, failed.id);
    ASSERT_TRUE(test::waitFor([&] { return road.outbox->shipments().front().parcel.has_value(); }));
    const auto got = road.receive();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].second, "bez sieci");
}

TEST(Shipments, APhotoLosesItsPositionOnTheWayToAPersonAndKeepsItToAnOwnDevice)
{
    Road road;
    const fs::path folder = test::freshFolder("photos");
    photoWithPosition(folder / "do-osoby.jpg");
    fs::copy_file(folder / "do-osoby.jpg", folder / "do-siebie.jpg");
    // Without this check a fixture that got no position would make the person's photo look
    // cleaned.
    ASSERT_EQ(latitudeIn(test::readAll(folder / "do-osoby.jpg")), "52.2297") << "the fixture has no position";

    ASSERT_TRUE(road.outbox->take({folder / "do-osoby.jpg"}));
    road.outbox->send(road.person());
    ASSERT_TRUE(road.outbox->take({folder / "do-siebie.jpg"}));
    road.outbox->send(road.outbox->ownTargets().front());

    // Keyed by name because the two shipments run at the same time and may arrive in either order.
    std::map<QString, QString> latitude;
    for (const auto& [name, bytes] : road.receive(2)) {
        // The bytes FF D8 FF open a JPEG. A damaged file would also give an empty latitude, so
        // this shows that the cleaned photo is still a picture.
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF")) << name.toStdString();
        latitude[name] = latitudeIn(bytes);
    }
    EXPECT_EQ(latitude, (std::map<QString, QString>{{"do-osoby.jpg", ""}, {"do-siebie.jpg", "52.2297"}}));
    EXPECT_EQ(latitudeIn(test::readAll(folder / "do-osoby.jpg")), "52.2297") << "the owner's own file is untouched";
}

TEST(Shipments, AFileThatCannotBeCleanedIsNotSentAndTheOwnerIsTold)
{
    Road road;
    const fs::path folder = test::freshFolder("broken");
    // Plain text under a .jpg name: it is taken into the draft like a photo, and the media helper
    // then fails on the content.
    test::writeAll(folder / "zepsute.jpg", "to nie jest zdjęcie");
    ASSERT_TRUE(road.outbox->take({folder / "zepsute.jpg"}));
    road.outbox->send(road.person());
    ASSERT_TRUE(road.settles());
    const Shipment failed = road.outbox->shipments().front();
    EXPECT_FALSE(failed.parcel);
    EXPECT_EQ(failed.phase.failure, "Nie da się usunąć z pliku danych o miejscu i urządzeniu, więc nie wyszedł.");
    EXPECT_EQ(road.outbox->phaseText(failed), "Nie doszło");
    // Asks the relay once with the phone's keys. An inbox could only show that nothing had come
    // yet.
    BoxClient phone{road.account.server, road.curl, road.clock};
    EXPECT_TRUE(test::run(phone.listDeliveries(0, road.phoneKeys.box, road.phoneKeys.readKey)).empty())
        << "nothing reached the relay";
}

TEST(Shipments, AnAgentGetsJpegCopiesOfHeifPhotosAndTheCopiesGoAfterwards)
{
    Road road;
    const fs::path folder = test::freshFolder("agent");
    test::tool("convert", {"-size", "40x30", "gradient:red-blue", test::text(folder / "zdjęcie.heic")});
    test::tool("convert", {"-size", "40x30", "xc:green", test::text(folder / "obrazek.png")});
    ASSERT_TRUE(road.outbox->take({folder / "zdjęcie.heic", folder / "obrazek.png"}));
    // The card is the phone's, so its inbox stands in for the agent; the third field marks the
    // target as an agent.
    road.outbox->send(SendTarget{road.phoneCard, false, true, QStringLiteral("agent")});

    const auto got = road.receive(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, "zdjęcie.jpg");
    EXPECT_TRUE(got[0].second.startsWith("\xFF\xD8\xFF"));
    // The PNG keeps its name and format, which shows that the conversion is limited to HEIF.
    EXPECT_EQ(got[1].first, "obrazek.png");
    EXPECT_TRUE(got[1].second.startsWith("\x89PNG"));
    // Searching backwards from position 0 can match only at the start of the name: "jpg-1" gives 0
    // and fails, "a-jpg-1" gives npos and passes.
    for (const auto& entry : fs::directory_iterator(road.root / "work"))
        EXPECT_NE(entry.path().filename().string().rfind("jpg-", 0), 0u) << entry.path();
}

TEST(Shipments, AnAgentWhoseMailboxIsGoneIsRecordedAndNoLongerOffered)
{
    for (const bool boxKnown : {true, false}) {
        // Built anew for each pass, so an agent noted as gone in the first is not missing in the
        // second.
        Road road;
        if (boxKnown)
            road.postbox.mailbox = QStringLiteral("moja-skrzynka");
        const DeviceIdentity key{X25519::PrivateKey::generate()};
        road.postbox.agentList = {AgentEntry{"a", "W terminalu", key.publicKey(), road.account.server,
                                             "skrzynka-ktorej-nie-ma", "klucz", "post", "ziarno", "mac", UnixTime{1}}};
        ASSERT_EQ(road.outbox->agentTargets().size(), 1u);
        const SendTarget agent = road.outbox->agentTargets().front();
        road.sendText(agent);
        ASSERT_TRUE(road.settles());
        EXPECT_EQ(road.outbox->shipments().front().phase.failure, "Agent odłączył się w terminalu.");
        // Without this computer's mailbox there is nothing to record the sighting under.
        EXPECT_EQ(road.postbox.notedGone, boxKnown ? std::vector<QString>{agent.id} : std::vector<QString>{});
        // With a known mailbox noteAgentGone() has put the id into `goneAgents`, so the one target
        // drops to none. Otherwise nothing was noted and the agent is still offered.
        EXPECT_EQ(road.outbox->agentTargets().size(), boxKnown ? 0u : 1u);
    }
}

TEST(Shipments, TheListKeepsTwentyButNeverDropsOneUnderWay)
{
    Road road;
    const SendTarget phone = road.outbox->ownTargets().front();
    road.net.hold = true;
    for (int i = 0; i < 10; ++i)
        road.sendText(phone);
    // Each shipment parks at its first request, so `held` counts shipments. The wait must come
    // before the flag is cleared, or late ones would slip through to the relay.
    ASSERT_TRUE(test::waitFor([&] { return road.net.held == 10; }));
    road.net.hold = false;
    road.net.offline = true;
    // This one fails for lack of network and so becomes the only settled entry; the ten before it
    // stay parked.
    road.sendText(phone);
    ASSERT_TRUE(road.settles());
    road.net.offline = false;
    road.net.hold = true;
    for (int i = 0; i < 9; ++i)
        road.sendText(phone);
    // 10 from the first round and 9 from this one; the offline request threw before it could be
    // counted.
    ASSERT_TRUE(test::waitFor([&] { return road.net.held == 19; }));
    ASSERT_EQ(road.outbox->shipments().size(), 20u);
    // The list runs newest first: the nine later sends take 0 to 8, the failed one is at 9, and
    // the ten oldest follow at 10 to 19.
    const QUuid settled = road.outbox->shipments()[9].id;
    ASSERT_TRUE(road.outbox->shipments()[9].phase.settled());

    // One more would make 21, so an entry has to go. It is the settled one, although ten older
    // shipments stand behind it.
    road.sendText(phone);
    ASSERT_EQ(road.outbox->shipments().size(), 20u);
    EXPECT_TRUE(std::ranges::none_of(road.outbox->shipments(), [&](const Shipment& s) { return s.id == settled; }));
    // All twenty are now under way, so none can make room and the list grows past its limit.
    road.sendText(phone);
    EXPECT_EQ(road.outbox->shipments().size(), 21u) << "twenty-one under way are all kept";
}

} // namespace
} // namespace plivok
