/*
 * Sends parcels from a ParcelSender to a ParcelReceiver through a fake relay and checks what
 * arrives, what the relay sees and what is left on disk. The sender seals files into its outbox,
 * announces the parcel and queues a run of uploads; the tests play the uploader by giving that
 * run's objects to the relay. The receiver fetches and opens them in its staging folder, passes
 * the result to its hooks and then posts a receipt. Waits between tries follow a manual clock,
 * while replies and file work need the real event loop, so tests take turns advancing the one and
 * running the other.
 */
#include "kit/parcels/ParcelReceiver.h"
#include "kit/parcels/ParcelSender.h"

#include "base/Base64Url.h"
#include "base/Random.h"
#include "kit/media/SanitizedFile.h"
#include "kit/parcels/ParcelSeal.h"
#include "kit/relay/ObjectOpening.h"
#include "kit/relay/RelayCrypto.h"
#include "tests/kit/parcels/FakeRelay.h"
#include "tests/kit/parcels/OneBox.h"
#include "tests/support/FailingCloses.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The raw public key, in the form in which a received parcel names its sender.
QByteArray keyBytes(const DeviceIdentity& identity)
{
    return bytesOf(identity.publicKey()).toByteArray();
}

/// Runs what the event loop holds, without moving the clock: every queued reply and what follows it.
void settleLoop(int milliseconds = 20)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        // The wait below sleeps until some event comes. Without this timer an idle loop would have
        // none, and the deadline would never be looked at again.
        QTimer::singleShot(1, [] {});
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Replaces what the file held. The ASSERT leaves only this helper, so a caller goes on after a
// failed open, with the failure recorded.
void writeFile(const fs::path& path, const QByteArray& bytes)
{
    QFile file{QString::fromStdString(path.string())};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// While it holds, no file of this process grows by a byte, as on a full disk; rights cannot lift it, so
/// it holds under root as well. Writes fail with EFBIG instead of ending the process.
class NoRoomToWrite {
public:
    NoRoomToWrite()
    {
        // The constructor only remembers the limit and silences the signal; nothing is restricted
        // until close is called.
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    NoRoomToWrite(const NoRoomToWrite&) = delete;
    NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;
    ~NoRoomToWrite()
    {
        // The limit goes back before the signal handler does. In the other order, a write past the
        // limit in between could end the process.
        lift();
        std::signal(SIGXFSZ, oldHandler_);
    }
    /// From now on no file grows past `most` bytes.
    void close(rlim_t most = 0)
    {
        // Starts from the saved limits, so a second call replaces the first one's cap instead of
        // building on it.
        rlimit none = saved_;
        // Only the soft limit drops. The hard one stays as it was, so lift can raise the soft one
        // again without special rights.
        none.rlim_cur = most;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    void lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

/// Two devices and a relay between them, all on one manual clock.
struct Road : test::OneBox {
    DeviceIdentity phone{X25519::PrivateKey::generate()};
    std::shared_ptr<BoxClient> client = std::make_shared<BoxClient>(server, relay, clock);
    // The trust hook reads this when it is called, so a test may change it after the receiver has
    // been built.
    SenderTrust verdict = SenderTrust::known;

    std::vector<ReceivedParcel> delivered;
    // The receipts the relay held at the start of each hand-over, one list for each call of the
    // hook, including calls that then fail. An empty list shows that no receipt went out ahead of
    // its parcel.
    std::vector<std::vector<QString>> receiptsAtDelivery;
    std::vector<QString> problems;
    std::vector<DeviceCard> cards;
    std::vector<IncomingParcelEvent> events;
    // Runs before the parcel is recorded. If it throws, the hand-over fails and delivered stays as
    // it was.
    std::function<void(const ReceivedParcel&)> onDeliver;

    // The fifth argument, the function that cleans a file before sending, is left empty here; the
    // last test builds its own sender to supply one. The lambdas hold this, so a Road must stay
    // where it was made.
    ParcelSender sender{phone.copy(),
                        queue,
                        root / "outbox",
                        [this](const UrlText& at) { return std::make_shared<BoxClient>(at, relay, clock); },
                        {},
                        [this] { return clock.now(); }};
    // The last member, so it is destroyed first, while the relay, the clock and the lists its
    // hooks write to still exist.
    std::unique_ptr<ParcelReceiver> receiver = makeReceiver();

    std::unique_ptr<ParcelReceiver> makeReceiver()
    {
        ParcelReceiver::Hooks hooks;
        hooks.trust = [this](QByteArray) -> Task<SenderTrust> { co_return verdict; };
        hooks.deliver = [this](ReceivedParcel parcel) -> Task<void> {
            receiptsAtDelivery.push_back(relay.receipts());
            // The files must exist at this moment, because staging is emptied once the hand-over
            // is done.
            for (const auto& item : parcel.items)
                EXPECT_TRUE(fs::exists(item.url)) << item.url;
            if (onDeliver)
                onDeliver(parcel);
            delivered.push_back(std::move(parcel));
            co_return;
        };
        hooks.card = [this](DeviceCard card, QByteArray, std::optional<QString>) -> Task<void> {
            cards.push_back(std::move(card));
            co_return;
        };
        hooks.problem = [this](QString text) -> Task<void> {
            problems.push_back(std::move(text));
            co_return;
        };
        hooks.incoming = [this](IncomingParcelEvent event) -> Task<void> {
            events.push_back(std::move(event));
            co_return;
        };
        // Answers yes for everyone, so no test here depends on this hook's refusal.
        hooks.askers = [](QByteArray) -> Task<bool> { co_return true; };
        return std::make_unique<ParcelReceiver>(keys, mac.copy(), root / "staging", client, clock, std::move(hooks));
    }

    // File i holds size copies of one letter followed by "tajne-" and its number, so files(1,
    // 100'000) makes one of 100,007 bytes. The offered name differs from the name on disk, and
    // both kinds of text can be searched for in what the relay holds. A further call writes the
    // same paths again.
    std::vector<ShareSource> files(int count, qsizetype size = 1000)
    {
        std::vector<ShareSource> sources;
        fs::create_directories(root / "files");
        for (int i = 0; i < count; ++i) {
            const fs::path path = root / "files" / ("plik-" + std::to_string(i) + ".txt");
            writeFile(path, QByteArray(size, char('a' + i % 26)) + "tajne-" + QByteArray::number(i));
            sources.push_back({path, QStringLiteral("tajna-nazwa-%1.txt").arg(i), ItemKind::file});
        }
        return sources;
    }

    // Sends with the usual arguments and, unless told otherwise, hands the relay all of the run's
    // objects at once. With uploadNow false the parcel is announced but its objects are still to
    // come, which is how the tests get a parcel that waits.
    SentParcel send(std::vector<ShareSource> sources, bool uploadNow = true)
    {
        SentParcel sent = test::run(
            sender.send(std::move(sources), macCard, "tytuł", false, std::nullopt, std::nullopt, std::nullopt, {}));
        if (uploadNow)
            relay.uploadAll(sent.share, queue.runs.back().items);
        return sent;
    }

    /// Runs the event loop until `done`, moving the clock a little at a time.
    bool until(const std::function<bool()>& done, Duration step = 100ms, int steps = 2000)
    {
        // At the defaults this covers 2000 steps of 100 ms, or 200 s on the manual clock. That is
        // enough for the quick tries but far from the hour of the long rest, so a test that needs
        // the hour must advance the clock itself.
        for (int i = 0; i < steps; ++i) {
            if (test::waitFor([&] { return true; }) && done())
                return true;
            settleLoop(5);
            // Looked at again before the clock moves, so time stops at the step in which the
            // condition came true.
            if (done())
                return true;
            clock.advance(step);
        }
        return done();
    }

    /// After a long rest: the clock moves a second at a time, no further than the quick tries reach, and
    /// then the work may take as long as a loaded machine needs, with the clock standing still.
    bool untilAfterTheRest(const std::function<bool()>& done) { return until(done, 1s, 200) || test::waitFor(done); }
};

TEST(ParcelRoad, AHundredFilesArriveAndOnlyThenTheReceiptGoes)
{
    Road road;
    const auto sources = road.files(100);
    // Parcels carry their time in whole seconds, so the expected value is cut the same way. It is
    // taken before the send, and the clock does not move until the receiver runs.
    const UnixTime sentAt{double(UnixTime::from(road.clock.now()).truncatedSeconds())};
    const SentParcel sent = road.send(sources);
    EXPECT_EQ(sent.itemCount, 100);
    EXPECT_EQ(sent.upload.left(14), "upload-secret-");

    road.receiver->start();
    // A receipt is the last step of a delivery, so waiting for it means that the hand-over has
    // already happened.
    ASSERT_TRUE(road.until([&] { return !road.relay.receipts().empty(); }));
    ASSERT_EQ(road.delivered.size(), 1u);
    EXPECT_TRUE(road.receiptsAtDelivery.front().empty()) << "the receipt went before the hand-over";
    EXPECT_EQ(road.relay.receipts(), std::vector<QString>{"received"});

    const ReceivedParcel& parcel = road.delivered.front();
    ASSERT_EQ(parcel.items.size(), 100u);
    EXPECT_EQ(parcel.items[7].name, "tajna-nazwa-7.txt");
    EXPECT_EQ(parcel.from, keyBytes(road.phone));
    EXPECT_EQ(parcel.sent, sentAt);

    // Nothing the relay saw or keeps holds a name, the title or a plain byte.
    std::vector<QByteArray> relayHeld;
    // Gathers the bodies and header values of the requests as well as the stored objects, because
    // a leak could sit in any of the three.
    for (const auto& s : road.relay.seen) {
        relayHeld.push_back(s.body);
        for (const auto& [name, value] : s.headers)
            relayHeld.push_back(value);
    }
    for (const auto& [share, stored] : road.relay.shares)
        for (const auto& [index, bytes] : stored.data)
            relayHeld.push_back(bytes);
    for (const QByteArray& bytes : relayHeld) {
        EXPECT_FALSE(bytes.contains("tajna-nazwa")) << "a file name reached the relay";
        EXPECT_FALSE(bytes.contains("tajne-")) << "plain bytes reached the relay";
        // The title is "tytuł". Only its ASCII beginning is looked for, so the check does not
        // depend on how the last letter would be encoded.
        EXPECT_FALSE(bytes.contains("tytu")) << "the title reached the relay";
    }
    EXPECT_TRUE(std::filesystem::is_empty(road.root / "staging")) << "staging is cleared after the hand-over";
}

// Three parcels come from one unknown phone: a file, the phone's own card and a card for another
// device. Only the second may get through.
TEST(ParcelRoad, AStrangerDeliversOnlyItsOwnCard)
{
    Road road;
    road.verdict = SenderTrust::unknown;
    (void)road.send(road.files(1));
    const BoxKeys phoneBox = BoxKeys::generate();
    // Built on the identity the sender signs in with, so the card's key and the parcel's sender
    // agree.
    const DeviceCard own{road.phone, DeviceKind::iphone, u"Telefon", road.server, phoneBox.box, phoneBox.ownPost};
    // Makes sure that the card survives its own JSON, so that a rejection further down cannot be
    // blamed on the encoding.
    ASSERT_EQ(DeviceCard::fromJson(own.canonicalJSON()), own);
    (void)test::run(road.sender.send(own, road.macCard));
    for (const auto& run : road.queue.runs)
        road.relay.uploadAll(run.share, run.items);
    const DeviceIdentity other{X25519::PrivateKey::generate()};
    // The card names a different key from that of the phone which sends it. Passing on somebody
    // else's card must be refused to a stranger.
    const DeviceCard foreign{other, DeviceKind::iphone, u"Obcy", road.server, phoneBox.box, phoneBox.ownPost};
    (void)test::run(road.sender.send(foreign, road.macCard));
    road.relay.uploadAll(road.queue.runs.back().share, road.queue.runs.back().items);

    road.receiver->start();
    ASSERT_TRUE(road.until([&] { return road.relay.receipts().size() == 3; }));
    EXPECT_TRUE(road.delivered.empty());
    ASSERT_EQ(road.cards.size(), 1u);
    EXPECT_EQ(road.cards.front().pub, own.pub);
    const auto receipts = road.relay.receipts();
    // The order is that of sending: the file, the own card, the foreign card.
    EXPECT_EQ(receipts, (std::vector<QString>{"rejected", "received", "rejected"}));
    EXPECT_TRUE(road.problems.empty()) << "nothing of a stranger is reported";
}

TEST(ParcelRoad, AReceiverStoppedMidDownloadDeliversExactlyOnce)
{
    Road road;
    // The relay keeps object replies back, so the download is certain to be unfinished when the
    // receiver is stopped.
    road.relay.holdObjects = true;
    (void)road.send(road.files(3, 200'000));
    road.receiver->start();
    ASSERT_TRUE(road.until([&] { return road.relay.count("GET", "/api/object") > 1; }));
    // The held requests belong to the first run, but their replies are released only after the
    // second has begun. Late replies must neither deliver the parcel a second time nor spoil the
    // new attempt.
    road.receiver->stop();
    road.receiver->start();
    road.relay.releaseObjects();
    ASSERT_TRUE(road.until([&] { return !road.relay.receipts().empty(); }));
    // A minute more gives a second delivery or receipt the chance to show itself.
    road.clock.advance(60s);
    settleLoop();
    EXPECT_EQ(road.delivered.size(), 1u);
    EXPECT_EQ(road.relay.receipts(), std::vector<QString>{"received"});
}

TEST(ParcelRoad, AFullDiskLosesNothing)
{
    Road road;
    bool full = true;
    // The two files hold 2 x 1,007 bytes, so 1,000 free bytes are too few, while 2^40 are plenty.
    // The flag is captured by reference, so clearing it later frees the disk for the same
    // receiver.
    road.receiver->freeSpace = [&](const fs::path&) -> std::optional<std::int64_t> {
        return full ? 1'000 : std::int64_t{1} << 40;
    };
    (void)road.send(road.files(2));
    road.receiver->start();
    ASSERT_TRUE(road.until([&] { return !road.problems.empty(); }));
    EXPECT_EQ(road.problems, std::vector<QString>{ParcelReceiver::noSpaceText()});
    EXPECT_TRUE(road.relay.receipts().empty());
    EXPECT_TRUE(road.delivered.empty());

    full = false;
    // Stops a minute short of the hour. The wait below can add up to 200 s, which takes the clock
    // past it.
    road.clock.advance(59min);
    settleLoop();
    EXPECT_TRUE(road.delivered.empty()) << "the long rest is an hour";
    ASSERT_TRUE(road.untilAfterTheRest([&] { return !road.relay.receipts().empty(); }));
    EXPECT_EQ(road.delivered.size(), 1u);
    EXPECT_EQ(road.relay.receipts(), std::vector<QString>{"received"});
}

TEST(ParcelRoad, ADecryptionThatCannotWriteIsTriedAgainAndNeverRejected)
{
    Road road;
    // Declared after road, so it is destroyed first and the limit is gone before road is taken
    // down.
    NoRoomToWrite disk;
    bool downloaded = false;
    // The object reaches its file whole; only then does the disk stop taking bytes, so the first thing
    // to fail is writing the decrypted file.
    road.relay.answered = [&](const test::FakeRelay::Seen& s) {
        // Object 0 is the parcel's description and object 1 its first file. The exchange lets the
        // limit fall only at the first download, so a fetch made after lift does not close the
        // disk again.
        if (s.path == "/api/object" && s.header("X-Pliv-Object") == "1" && !std::exchange(downloaded, true))
            disk.close();
    };
    (void)road.send(road.files(1, 100'000));
    road.receiver->start();
    // The problem is reported only after the quick tries have failed, which is why more than one
    // look at the share is expected below.
    ASSERT_TRUE(road.until([&] { return !road.problems.empty(); }));
    EXPECT_TRUE(downloaded);
    EXPECT_TRUE(road.relay.receipts().empty()) << "a local failure told the relay the parcel was bad";
    EXPECT_TRUE(road.delivered.empty());
    EXPECT_GT(road.relay.count("GET", "/api/share"), 1) << "the delivery was not tried again";

    disk.lift();
    road.clock.advance(1h); // the long rest after the quick tries
    ASSERT_TRUE(road.untilAfterTheRest([&] { return !road.relay.receipts().empty(); }));
    EXPECT_EQ(road.relay.receipts(), std::vector<QString>{"received"});
    ASSERT_EQ(road.delivered.size(), 1u);
    ASSERT_EQ(road.delivered.front().items.size(), 1u);
    // The 100,000 letters and the seven bytes of "tajne-0": the file came through whole.
    EXPECT_EQ(road.delivered.front().items.front().size, 100'000 + 7);
}

// A network home or a quota may report a lost write only at the close, or lose it without a word: either
// way the file is this device's fault, tried again, and never handed over cut.
TEST(ParcelRoad, AnOpenedFileCutAtItsCloseIsTriedAgainAndNeverHandedOver)
{
    for (const bool told : {true, false}) {
        SCOPED_TRACE(told ? "the close tells" : "the close says nothing");
        Road road;
        // Breaks the closing of files under staging whose names begin with "plain-". With told
        // false the close seems to succeed, so the error from the close cannot be what stops the
        // hand-over.
        auto lost = std::make_optional<test::FailingCloses>(road.root / "staging", told, "plain-");
        (void)road.send(road.files(1, 100'000));
        road.receiver->start();
        ASSERT_TRUE(road.until([&] { return !road.problems.empty(); }));
        // Guards the test itself: without a failed close, the empty lists below would prove
        // nothing.
        EXPECT_GT(lost->failed(), 0);
        EXPECT_TRUE(road.delivered.empty());
        EXPECT_TRUE(road.relay.receipts().empty()) << "a local failure told the relay the parcel was bad";

        // Closes work again from here, and the hour that follows ends the long rest.
        lost.reset();
        road.clock.advance(1h);
        ASSERT_TRUE(road.untilAfterTheRest([&] { return !road.relay.receipts().empty(); }));
        EXPECT_EQ(road.relay.receipts(), std::vector<QString>{"received"});
        ASSERT_EQ(road.delivered.size(), 1u);
        EXPECT_EQ(road.delivered.front().items.front().size, 100'000 + 7);
    }
}

// Whatever is wrong with a sealed object or its listing is the parcel's fault: it is rejected once and
// never fetched again, whether the relay's reply comes before the opening looks for its file or after.
TEST(ParcelRoad, ADamagedObjectIsRejectedOnceWhenEverItsReplyComes)
{
    using Share = test::FakeRelay::Share;
    // Changes one bit in the last byte and keeps the length, so only the check of the tag can
    // notice. The bytes must not be empty.
    const auto flipLast = [](QByteArray& bytes) { bytes[bytes.size() - 1] = char(bytes.back() ^ 1); };
    // Each row spoils one stored share, where data[0] is the description and data[1] and data[2]
    // are the files. Rows that set listed keep the true size in the listing and spoil only the
    // reply; the others let the listing follow the changed bytes.
    const std::pair<const char*, std::function<void(Share&)>> rows[] = {
        {"an empty object", [](Share& s) { s.data[1] = {}; }},
        {"shorter than a tag", [](Share& s) { s.data[1] = s.data[1].left(10); }},
        {"without its last segment", [](Share& s) { s.data[1] = s.data[1].left(RelayFormat::sealedSegmentSize); }},
        {"a byte too long", [](Share& s) { s.data[1] += 'x'; }},
        {"a wrong tag", [&](Share& s) { flipLast(s.data[1]); }},
        {"another object's bytes", [](Share& s) { std::swap(s.data[1], s.data[2]); }},
        {"an empty reply to a listed object",
         [](Share& s) {
             s.listed[1] = s.data[1].size();
             s.data[1] = {};
         }},
        {"a reply shorter than its listing",
         [](Share& s) {
             s.listed[1] = s.data[1].size();
             s.data[1].chop(5);
         }},
        {"a reply longer than its listing",
         [](Share& s) {
             s.listed[1] = s.data[1].size();
             s.data[1] += "more";
         }},
        {"an empty description", [](Share& s) { s.data[0] = {}; }},
        {"a description with a wrong tag", [&](Share& s) { flipLast(s.data[0]); }},
    };
    // Counts the rows where the reply was really held back while the opening waited, so that the
    // late half cannot quietly turn into a second early half.
    int heldLate = 0;
    for (const bool late : {false, true}) {
        for (const auto& [name, spoil] : rows) {
            const std::string label = std::string(name) + (late ? ", late" : ", early");
            // Openings of earlier rows have been given up; none of them may stand for this row's.
            ASSERT_TRUE(test::waitFor([] { return ObjectOpening::waiting() == 0; })) << label;
            Road road;
            const SentParcel sent = road.send(road.files(2, 100'000));
            // After the upload and before the receiver starts, so the receiver never sees the
            // sound objects.
            spoil(road.relay.shares[sent.share]);
            road.relay.holdObjects = late;
            road.receiver->start();
            // Ends on either outcome, because a parcel refused on its listing or its description
            // gets its receipt without any file reply being held.
            const bool answered =
                road.until([&] { return !road.relay.receipts().empty() || road.relay.heldObjects() > 0; });
            if (road.relay.heldObjects() > 0) {
                // The reply comes only once the opening has caught up and waits for the object's bytes.
                ++heldLate;
                ASSERT_TRUE(test::waitFor([] { return ObjectOpening::waiting() > 0; })) << label;
                road.relay.releaseObjects();
            }
            if (!answered || !road.until([&] { return !road.relay.receipts().empty(); })) {
                ADD_FAILURE() << label << ": no receipt";
                // Goes on to the next row, so one failure does not hide the results of the others.
                continue;
            }
            const int fetched = road.relay.count("GET", "/api/object");
            // Longer than the hour's rest, so a receiver that had put the parcel aside for another
            // try would have fetched it again by now.
            road.clock.advance(2h);
            settleLoop();
            EXPECT_EQ(road.relay.receipts(), std::vector<QString>{"rejected"}) << label;
            EXPECT_EQ(road.problems, std::vector<QString>{ParcelReceiver::damagedParcelText()}) << label;
            EXPECT_TRUE(road.delivered.empty()) << label;
            EXPECT_EQ(road.relay.count("GET", "/api/object"), fetched) << label << ": fetched again";
            // Each attempt begins with object 0, so the number of requests for it is the number of
            // attempts.
            const auto attempts = std::ranges::count_if(road.relay.seen, [](const test::FakeRelay::Seen& s) {
                return s.path == "/api/object" && s.header("X-Pliv-Object") == "0";
            });
            EXPECT_EQ(attempts, 1) << label << ": tried again as if this device had failed";
            EXPECT_TRUE(fs::is_empty(road.root / "staging")) << label;
        }
    }
    // Each row that spoils the reply for an object whose listing is right was held until the opening waited.
    EXPECT_EQ(heldLate, 5);
}

TEST(ParcelRoad, TransientFailuresWaitTwoFourEightSeconds)
{
    Road road;
    (void)road.send(road.files(1));
    // Three refusals are followed by success on the fourth request, so the waits of 2, 4 and 8 s
    // are all seen.
    int refusals = 3;
    road.relay.intercept = [&](const test::FakeRelay::Seen& s) -> std::optional<int> {
        if (s.path == "/api/share" && refusals > 0) {
            --refusals;
            return 503;
        }
        return std::nullopt;
    };
    road.receiver->start();
    ASSERT_TRUE(test::waitFor([&] { return road.relay.count("GET", "/api/share") == 1; }));
    settleLoop();
    // Each wait is approached in two moves, such as 1.9 s with still one request and then 0.1 s
    // more with two. A retry that came too early fails the first move, and one that came too late
    // fails the second.
    const std::pair<Duration, int> steps[] = {{1900ms, 1}, {100ms, 2},  {3900ms, 2},
                                              {100ms, 3},  {7900ms, 3}, {100ms, 4}};
    for (const auto& [advance, expected] : steps) {
        road.clock.advance(advance);
        settleLoop();
        EXPECT_EQ(road.relay.count("GET", "/api/share"), expected);
    }
    ASSERT_TRUE(road.until([&] { return !road.relay.receipts().empty(); }));
    EXPECT_TRUE(road.problems.empty()) << "transient failures are never reported";
}

TEST(ParcelRoad, AtMostThreeParcelsDownloadAtOnce)
{
    Road road;
    // With the object replies held no download can finish, so the number under way can only grow
    // until it meets the limit.
    road.relay.holdObjects = true;
    for (int i = 0; i < 5; ++i)
        (void)road.send(road.files(1));
    road.receiver->start();
    ASSERT_TRUE(road.until([&] { return road.receiver->downloading() == 3; }));
    // Time alone must not let a fourth one in.
    road.clock.advance(10s);
    settleLoop();
    EXPECT_EQ(road.receiver->downloading(), 3);
    road.relay.releaseObjects();
    // All five arrive, so the two that waited took the places that became free.
    ASSERT_TRUE(road.until([&] { return road.relay.receipts().size() == 5; }));
    EXPECT_EQ(road.delivered.size(), 5u);
    EXPECT_EQ(road.receiver->downloading(), 0);
}

TEST(ParcelRoad, TwoDeliveriesOfOneShareArriveOnce)
{
    Road road;
    const SentParcel sent = road.send(road.files(2, 100'000));
    // The same share under a new delivery id and a higher number, as if the relay had announced
    // one parcel twice. Each delivery needs its own receipt, but the files may be handed over only
    // once.
    auto copy = road.relay.deliveries.front();
    copy.id = Base64Url::encode(Random::bytes(16));
    copy.seq = 99;
    road.relay.deliveries.push_back(copy);
    road.receiver->start();
    ASSERT_TRUE(road.until([&] { return road.relay.receipts().size() == 2; }));
    EXPECT_EQ(road.delivered.size(), 1u);
    EXPECT_EQ(road.relay.receipts(), (std::vector<QString>{"received", "received"}));
    EXPECT_EQ(road.delivered.front().share, sent.share);
    // One attempt holds the share's folders; the other waits and finds it handed over, so each object is
    // fetched once and no attempt is spoilt by the other wiping its files.
    EXPECT_EQ(road.relay.count("GET", "/api/object"), 3);
}

TEST(ParcelRoad, AFailedHandOverIsTriedAgain)
{
    Road road;
    int refusals = 1;
    road.onDeliver = [&](const ReceivedParcel&) {
        // Thrown before the parcel is recorded, so delivered counts only the second, successful
        // call.
        if (refusals-- > 0)
            throw std::runtime_error("still placing");
    };
    (void)road.send(road.files(1));
    road.receiver->start();
    ASSERT_TRUE(road.until([&] { return !road.relay.receipts().empty(); }));
    EXPECT_EQ(road.delivered.size(), 1u);
    EXPECT_EQ(road.relay.receipts(), std::vector<QString>{"received"});
}

TEST(ParcelRoad, ASlowParcelShowsItsProgressAndItsEnd)
{
    Road road;
    (void)road.send(road.files(1));
    road.receiver->start();
    // The clock stands still: a parcel that waits for nothing is done before it could be shown.
    ASSERT_TRUE(test::waitFor([&] { return !road.relay.receipts().empty(); }));
    EXPECT_TRUE(road.events.empty()) << "a parcel done within 0.8 s is never shown";

    // Only the description is up: the receiver reads it, begins to watch the parcel and waits for the rest.
    const SentParcel slow = road.send(road.files(2), false);
    const std::vector<UploadItem> objects = road.queue.runs.back().items;
    // The first object of a run is the description, which is enough for the receiver to know the
    // names but not to finish.
    road.relay.uploadAll(slow.share, {objects.front()});
    const QString id = road.relay.deliveries.back().id;
    // Three fetches in all: the description and the file of the first parcel, then the description
    // of this one. Resting alone is not enough, as the receiver may have looked before the
    // description was there.
    const auto watching = [&] { return road.receiver->isResting(id) && road.relay.count("GET", "/api/object") == 3; };
    ASSERT_TRUE(test::waitFor([&] { return road.receiver->isResting(id); }));
    if (!watching()) {
        road.clock.advance(road.receiver->timing.statusEvery); // its first look came before the description
        ASSERT_TRUE(test::waitFor(watching));
    }
    // 700 ms and then 100 ms reach exactly the 0.8 s after which a parcel is shown, with nothing
    // to be seen before.
    road.clock.advance(700ms);
    settleLoop();
    EXPECT_TRUE(road.events.empty());
    road.clock.advance(100ms);
    ASSERT_TRUE(test::waitFor([&] { return !road.events.empty(); }));
    EXPECT_EQ(road.events.front().which, IncomingParcelEvent::Case::progress);
    EXPECT_EQ(road.events.front().parcel.items.size(), 2u);
    EXPECT_EQ(road.events.front().parcel.items[0].name, "tajna-nazwa-0.txt");

    // Hands over the whole run, the description included, so that the waiting parcel can finish.
    road.relay.uploadAll(slow.share, objects);
    ASSERT_TRUE(road.until([&] { return road.relay.receipts().size() == 2; }));
    EXPECT_EQ(road.events.back(), IncomingParcelEvent::endOf(id));
}

TEST(ParcelRoad, AReceiptRefusedWithAReasonIsGivenUp)
{
    // For each status the number of tries expected: a 400 is final after one, while a 500 is tried
    // again.
    const std::pair<int, int> cases[] = {{400, 1}, {500, 3}};
    for (const auto& [status, tries] : cases) {
        Road road;
        // The 400 would go on for 100 requests, so a single try shows that the receiver gave up
        // and not that it was accepted. The 500 ends after two refusals, and the third try
        // succeeds.
        int refusals = status == 400 ? 100 : 2;
        road.relay.intercept = [&](const test::FakeRelay::Seen& s) -> std::optional<int> {
            if (s.path == "/api/delivery/receipt" && refusals > 0) {
                --refusals;
                return status;
            }
            return std::nullopt;
        };
        (void)road.send(road.files(1));
        road.receiver->start();
        ASSERT_TRUE(road.until([&] { return !road.delivered.empty(); }));
        // The result is not checked here. The count is compared after another 10 s, which catches
        // too few tries as well as too many.
        road.until([&] { return road.relay.count("POST", "/api/delivery/receipt") == tries; }, 1s, 20);
        settleLoop();
        road.clock.advance(10s);
        settleLoop();
        EXPECT_EQ(road.relay.count("POST", "/api/delivery/receipt"), tries) << status;
        // Given up or accepted, the delivery counts as finished, since the parcel itself was
        // handed over.
        EXPECT_TRUE(road.receiver->isFinished(road.relay.deliveries.back().id)) << status;
    }
}

TEST(ParcelRoad, AGoneMailboxStopsTheReceiver)
{
    Road road;
    // A copy of the keys that names a mailbox the relay does not have.
    BoxKeys unknown = road.keys;
    unknown.box = QStringLiteral("unknown");
    ParcelReceiver::Hooks hooks;
    hooks.problem = [&](QString text) -> Task<void> {
        road.problems.push_back(text);
        co_return;
    };
    // Takes the place of the receiver Road built, which was never started.
    road.receiver = std::make_unique<ParcelReceiver>(unknown, road.mac.copy(), road.root / "s", road.client, road.clock,
                                                     std::move(hooks));
    road.receiver->start();
    ASSERT_TRUE(test::waitFor([&] { return !road.problems.empty(); }));
    EXPECT_EQ(road.problems, std::vector<QString>{"skrzynka"});
    // The receiver has stopped by itself; nothing here calls stop.
    EXPECT_FALSE(road.receiver->started());
    EXPECT_EQ(road.receiver->cursor(), 0);
}

TEST(ParcelSender, RefusesBeforeTouchingTheDisk)
{
    Road road;
    const std::pair<std::vector<ShareSource>, ParcelSenderError::Case> cases[] = {
        {{}, ParcelSenderError::Case::noSources},
        {road.files(101, 1), ParcelSenderError::Case::tooManyFiles},
    };
    for (const auto& [sources, which] : cases) {
        try {
            (void)test::run(
                road.sender.send(sources, road.macCard, "t", false, std::nullopt, std::nullopt, std::nullopt, {}));
            ADD_FAILURE() << "sent";
        } catch (const ParcelSenderError& error) {
            EXPECT_EQ(error.which(), which);
        }
    }
    DeviceCard noPost = road.macCard;
    // Without its post the card gives the sender nowhere to deliver.
    noPost.post.reset();
    EXPECT_THROW((void)test::run(
                     road.sender.send(road.files(1), noPost, "t", false, std::nullopt, std::nullopt, std::nullopt, {})),
                 ParcelSenderError);
    // The folder itself must be missing, not just empty, so the refusal came before the first step
    // that writes.
    EXPECT_FALSE(fs::exists(road.root / "outbox")) << "nothing was made";
    EXPECT_EQ(road.relay.count("POST", "/api/parcel"), 0);
}

TEST(ParcelSender, PostsWhatTheRelayNeedsAndNothingMore)
{
    Road road;
    std::vector<double> progress;
    // The relay's own address in another spelling, with capitals and the default port written out.
    // It must still count as the same server, or the token would be left out.
    const RelayAccount same{*UrlText::parse(u"https://RELAY.example:443"), "account-token"};
    // A fraction of a second, to show the rounding: the relay is told 1,900,000,001, so it does
    // not open the parcel too early, while the returned parcel keeps the exact time.
    const UnixTime opens{1'900'000'000.25};
    const SentParcel sent = test::run(road.sender.send(road.files(2), road.macCard, "t", false, same, std::nullopt,
                                                       opens, [&](double f) { progress.push_back(f); }));
    // Two files move the progress in quarters, it never goes back, and the end is reported twice.
    EXPECT_EQ(progress, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0, 1.0}));
    const auto& post = road.relay.seen.back();
    EXPECT_EQ(post.header("Authorization"), "Bearer account-token");
    const Json::Value body = Json::parse(post.body);
    // Two files and the description.
    EXPECT_EQ(body["objects"], 3);
    EXPECT_EQ(body["opens_at"], 1'900'000'001);
    EXPECT_EQ(body["sealed"].get<std::string>().size(), 107u);
    EXPECT_EQ(body["from"].get<std::string>(), Base64Url::encode(keyBytes(road.phone)).toStdString());
    // The announced size is that of the sealed objects to be uploaded, so it is summed from the
    // queued run and not from the source files.
    std::int64_t bytes = 0;
    for (const auto& item : road.queue.runs.back().items)
        bytes += item.size;
    EXPECT_EQ(body["bytes"], bytes);
    EXPECT_EQ(road.queue.runs.back().auth, UploadAuth::upload(sent.upload));
    EXPECT_EQ(sent.opensAt, opens);

    // The same token for an account on another server. The parcel is still sent, but without the
    // token.
    const RelayAccount elsewhere{*UrlText::parse(u"https://other.example"), "account-token"};
    (void)test::run(
        road.sender.send(road.files(1), road.macCard, "t", false, elsewhere, std::nullopt, std::nullopt, {}));
    EXPECT_TRUE(road.relay.seen.back().header("Authorization").isEmpty()) << "a token goes to its own server only";
}

TEST(ParcelSender, AnEmptyFileIsOneTagAndAMissingOneAnError)
{
    Road road;
    const fs::path empty = road.root / "pusty";
    writeFile(empty, {});
    const SentParcel sent = road.send({{empty, QStringLiteral("pusty"), ItemKind::file}, road.files(1).front()});
    EXPECT_EQ(sent.itemCount, 2);
    // items[0] is the description, so the empty file is items[1].
    const auto& items = road.queue.runs.back().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].size, 16) << "an empty object is one tag";

    road.receiver->start();
    ASSERT_TRUE(road.until([&] { return !road.relay.receipts().empty(); }));
    ASSERT_EQ(road.delivered.size(), 1u);
    // The tag is not counted: the file arrives as empty as it was sent.
    EXPECT_EQ(road.delivered.front().items.front().size, 0);

    // The file system's own error reaches the caller here, not a ParcelSenderError as in the
    // refusals above.
    EXPECT_THROW(
        (void)test::run(road.sender.send({{road.root / "missing", QStringLiteral("x"), ItemKind::file}}, road.macCard,
                                         "t", false, std::nullopt, std::nullopt, std::nullopt, {})),
        fs::filesystem_error);
}

TEST(ParcelSender, ARecipientTheRelayForgotIsGoneAndLeavesNothing)
{
    Road road;
    DeviceCard gone = road.macCard;
    // Only the relay can know that this mailbox is gone, so the refusal comes after the files were
    // prepared.
    gone.box = QStringLiteral("forgotten");
    try {
        (void)test::run(
            road.sender.send(road.files(2), gone, "t", false, std::nullopt, std::nullopt, std::nullopt, {}));
        ADD_FAILURE() << "sent";
    } catch (const ParcelSenderError& error) {
        EXPECT_EQ(error.which(), ParcelSenderError::Case::recipientGone);
    }
    // The outbox exists this time, as is_empty would throw otherwise, but what was prepared in it
    // has been removed.
    EXPECT_TRUE(fs::is_empty(road.root / "outbox"));

    EXPECT_THROW((void)test::run(road.sender.send(road.files(1), DeviceCard{}, "t", false, std::nullopt, std::nullopt,
                                                  std::nullopt, {})),
                 ParcelSenderError);
}

TEST(ParcelSender, FollowsAndWithdrawsItsParcels)
{
    Road road;
    // Nothing is uploaded, so the parcel stays in waiting and its sealed files stay in the outbox.
    const SentParcel sent = road.send(road.files(1), false);
    const fs::path folder = road.sender.shareFolder(sent.share);
    EXPECT_EQ(test::run(road.sender.state(sent)), ParcelState::waiting);
    EXPECT_TRUE(fs::exists(folder));
    // Set directly in the relay, in place of a receiver's receipt.
    road.relay.deliveries.back().receipt = "received";
    // Asking for the state also tidies up: once the parcel is received, its folder goes and its
    // uploads are cancelled.
    EXPECT_EQ(test::run(road.sender.state(sent)), ParcelState::received);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(road.queue.cancelled.contains(sent.share));

    const SentParcel other = road.send(road.files(1), false);
    // Every request now ends with 0, which is no HTTP status. Withdrawing must neither throw nor
    // skip the local cleaning when the relay gives no proper answer.
    road.relay.intercept = [](const test::FakeRelay::Seen&) -> std::optional<int> { return 0; };
    test::run(road.sender.withdraw(other));
    EXPECT_FALSE(fs::exists(road.sender.shareFolder(other.share)));
    EXPECT_TRUE(road.queue.cancelled.contains(other.share));
}

void swapForLink(const fs::path& file, const fs::path& target)
{
    // The old file has to go first, because a link cannot be created over an existing path.
    fs::remove(file);
    fs::create_symlink(target, file);
}

TEST(ParcelSender, AFileThatChangesAfterItWasMeasuredIsNeverSentCut)
{
    // Every change is made to the first file after its measuring. Those that keep a regular file
    // alter its size or its time; the rest put something else in its place.
    const std::pair<const char*, std::function<void(const fs::path&)>> changes[] = {
        {"grows", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) + 70'000); }},
        {"shrinks", [](const fs::path& file) { fs::resize_file(file, 10); }},
        // At its own size, a moment later: the clock of file times may not tick between two writes.
        {"is rewritten",
         [](const fs::path& file) {
             const auto at = fs::last_write_time(file);
             writeFile(file, QByteArray(int(fs::file_size(file)), 'z'));
             // Set after the write, which would otherwise put its own time over this one.
             fs::last_write_time(file, at + std::chrono::seconds(1));
         }},
        // Swaps for what is not a file: a terminal's reads wait for ever (the run's own deadline ends
        // them), a device of zeros never ends (the cap on file sizes does), and neither is the file chosen.
        {"becomes a link to a terminal", [](const fs::path& file) { swapForLink(file, "/dev/ptmx"); }},
        {"becomes a link to an endless device", [](const fs::path& file) { swapForLink(file, "/dev/zero"); }},
        {"becomes a pipe",
         [](const fs::path& file) {
             // Opening a pipe for reading can block until a writer comes, so the sender must not
             // get stuck on it.
             fs::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         }},
        {"becomes a folder",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         }},
    };
    for (const auto& [what, change] : changes) {
        NoRoomToWrite room;
        // 64 MiB is far above the 100,007 bytes of each file, and it ends a copy from the endless
        // device before it fills the disk.
        room.close(64 << 20);
        Road road;
        const std::vector<ShareSource> sources = road.files(2, 100'000);
        // The second file's cleaning runs after the first was measured and before it is encrypted.
        ParcelSender sender{
            road.phone.copy(),
            road.queue,
            road.root / "outbox",
            [&road](const UrlText& at) { return std::make_shared<BoxClient>(at, road.relay, road.clock); },
            [&](ShareSource source, fs::path) -> Task<SanitizedFile> {
                // Cleaning the second file is the trigger, but the first one is changed, since
                // that is the one already measured.
                if (source.url == sources[1].url)
                    change(sources[0].url);
                // Names the source itself as the cleaned file, so what is encrypted is read from
                // the very path that was changed.
                co_return SanitizedFile{source.url, source.name, QStringLiteral("text/plain"), source.kind,
                                        SanitizeRoute::untouched};
            },
            [&road] { return road.clock.now(); }};
        try {
            (void)test::run(
                sender.send(sources, road.macCard, "t", true, std::nullopt, std::nullopt, std::nullopt, {}));
            ADD_FAILURE() << "a file that " << what << " was sent";
        } catch (const ParcelSenderError& error) {
            EXPECT_EQ(error.which(), ParcelSenderError::Case::changed) << what;
        }
        // The change is found before the relay hears of the parcel, so no recipient is told of one
        // that cannot come.
        EXPECT_EQ(road.relay.count("POST", "/api/parcel"), 0) << what;
        EXPECT_TRUE(fs::is_empty(road.root / "outbox")) << what;
    }
}

} // namespace
} // namespace plivok
