/*
 * Checks the sending side of the link: batches of items, requests with attachments, progress
 * reports, acknowledgements, replies and failures. The Sending tests run an Uplink against a
 * PlivListener on a local port and compare what went out with what the recorder saw. The Uplink
 * tests that need a connection use a MacPair, where the test plays the Mac by posting bytes at the
 * other end, so refusals, early closes and silence can be staged. Failed exchanges are also
 * expected to leave the phone's stream closed.
 */
#include "LinkTestSupport.h"
#include "MacPair.h"

#include "base/ReadableFile.h"
#include "kit/link/PlivError.h"
#include "kit/link/Uplink.h"
#include "tests/support/FileChanges.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;

namespace {

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Lets the event loop deliver whatever is already on its way, when a test cannot say what will come.
void settle()
{
    // Handling one event may queue the next, hence the repeated rounds. Each is limited to 10 ms,
    // so the whole stays near 200 ms at most.
    for (int round = 0; round < 20; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::filesystem::path writeFile(const std::filesystem::path& path, std::size_t size)
{
    std::ofstream out(path, std::ios::binary);
    // The pattern repeats after 251 bytes, which does not divide the sending piece size. Byte 0 is
    // 0 while byte 524,288 is 145, so a piece repeated or out of place changes the contents.
    for (std::size_t i = 0; i < size; ++i)
        out.put(char(i * 7 % 251));
    return path;
}

// Holds one listener with one paired phone key. The listener is declared after the recorder, the
// clock and the folders it works with, so it is destroyed before them; downloads must follow root,
// from which it is built.
class Sending : public ::testing::Test {
protected:
    // Must run before anything is sent, since it fills in the port of the endpoint. The adjust
    // callback can change the setup only here, before it is moved into the listener.
    void start(const std::function<void(PlivListener::Setup&)>& adjust = {})
    {
        auto setup = recordingSetup(recorder, {phoneKey}, root / "staging", downloads);
        if (adjust)
            adjust(setup);
        listener = std::make_unique<PlivListener>(std::move(setup), listenerClock);
        mac.port = run(listener->start());
    }

    std::filesystem::path root = freshFolder("sending");
    std::filesystem::path downloads = root / "downloads";
    SystemClock listenerClock;
    SystemClock clock;
    Recorder recorder;
    DeviceKey phoneKey = DeviceKey::device(QStringLiteral("AbCdEfGhIj_"), key32('p'));
    std::unique_ptr<PlivListener> listener;
    Uplink::Endpoint mac{QStringLiteral("127.0.0.1"), 0};
};

} // namespace

TEST_F(Sending, ABatchLandsWithItsPositionsAndProgressByBytes)
{
    start();
    const auto big = writeFile(root / "big.bin", 1'200'000);
    const auto empty = writeFile(root / "empty.txt", 0);
    const std::vector items{OutgoingItem::file(big), OutgoingItem::file(empty, QStringLiteral("pusty.txt")),
                            OutgoingItem::text(QStringLiteral("cześć"), QStringLiteral("tekst"))};
    // The text counts in UTF-8 bytes: five letters, two of which take two bytes each, make 7.
    const std::uint64_t total = 1'200'000 + 7;
    std::vector<double> progress;
    run(Uplink::send(items, mac, phoneKey, clock, [&](double fraction) { progress.push_back(fraction); }));

    // Files go out in pieces of 524,288 bytes, each reported.
    const std::vector<double> expected{
        0, 524'288.0 / total, 1'048'576.0 / total, 1'200'000.0 / total, 1'200'000.0 / total, 1, 1};
    ASSERT_EQ(progress.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(progress[i], expected[i]) << i;

    // The phone can finish before the listener has recorded the connection, so the test waits for
    // the statistics before it reads the items.
    ASSERT_TRUE(waitFor([&] { return recorder.statsCount() == 1; }));
    const auto received = recorder.copy(&Recorder::items);
    ASSERT_EQ(received.size(), 3u);
    for (std::int64_t i = 0; i < 3; ++i)
        EXPECT_EQ(received[std::size_t(i)].header.batch, (BatchPosition{i, 3, total}));
    EXPECT_EQ(contents(downloads / "big.bin"), contents(big));
    // For a path that does not exist is_empty throws, so this also shows that an empty file is
    // really created, under the name given to the item.
    EXPECT_TRUE(std::filesystem::is_empty(downloads / "pusty.txt"));
    EXPECT_EQ(received[2].text, QStringLiteral("cześć"));
    EXPECT_EQ(recorder.copy(&Recorder::stats).front().items, 3);
}

TEST_F(Sending, ARequestCarriesItsAttachmentsAndGetsItsReply)
{
    PlivResponse answer;
    answer.link = QStringLiteral("vesmarick://pair?k=x");
    start([&](PlivListener::Setup& setup) {
        setup.onRequest = [this, answer](PlivRequest request, std::vector<std::filesystem::path> files,
                                         QByteArray) -> Task<PlivResponse> {
            {
                // The handler may run on another thread than the test, hence the lock. The inner
                // block releases it before the coroutine finishes.
                std::lock_guard hold{recorder.lock};
                recorder.requests.emplace_back(std::move(request), std::move(files));
            }
            co_return answer;
        };
    });
    const auto one = writeFile(root / "one.bin", 10);
    const auto two = writeFile(root / "two.bin", 20);
    std::vector<double> progress;
    const auto reply =
        run(Uplink::request(PlivRequest::folders(), {OutgoingItem::file(one), OutgoingItem::file(two)}, mac, phoneKey,
                            clock, 5s, [&](double fraction) { progress.push_back(fraction); }));
    EXPECT_EQ(reply, answer);
    // The total is the 30 bytes of the attachments; the request itself adds nothing to the
    // progress.
    EXPECT_EQ(progress, (std::vector<double>{0, 10.0 / 30, 1, 1}));

    ASSERT_TRUE(waitFor([&] { return recorder.statsCount() == 1; }));
    const auto items = recorder.copy(&Recorder::items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].header.attachment, true);
    // The batch likewise numbers the attachments alone: the second of two, 30 bytes together.
    EXPECT_EQ(items[1].header.batch, (BatchPosition{1, 2, 30}));
    const auto requests = recorder.copy(&Recorder::requests);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, PlivRequest::folders());
    EXPECT_EQ(requests[0].second, (std::vector{downloads / "one.bin", downloads / "two.bin"}));
}

TEST_F(Sending, AnEmptyBatchSendsNothingAndCloses)
{
    start();
    std::vector<double> progress;
    run(Uplink::send({}, mac, phoneKey, clock, [&](double fraction) { progress.push_back(fraction); }));
    EXPECT_EQ(progress, (std::vector<double>{0, 1}));
    // The connection is made even though there is nothing to send: the Mac counts it with no items
    // and no events.
    ASSERT_TRUE(waitFor([&] { return recorder.statsCount() == 1; }));
    EXPECT_EQ(recorder.copy(&Recorder::stats).front().items, 0);
    EXPECT_TRUE(recorder.copy(&Recorder::events).empty());
}

TEST(Uplink, AConnectionCarriesOneExchange)
{
    SystemClock clock;
    auto pair = MacPair::make(clock);
    // Even an empty batch uses up the connection, so the second send fails although no item has
    // gone over it.
    run(Uplink::send({}, *pair.phone));
    try {
        run(Uplink::send({OutgoingItem::text(QStringLiteral("x"), QStringLiteral("t"))}, *pair.phone));
        FAIL() << "sent twice";
    } catch (const PlivError& error) {
        EXPECT_EQ(error, PlivError::connectionFailed(QStringLiteral("Połączenie już użyte")));
    }
}

// One byte answers each item, and 0x06 means taken. Another byte is a refusal, and an end of the
// stream before the last answer is a truncated exchange.
TEST(Uplink, AcknowledgementsAreCheckedInOrder)
{
    const struct {
        const char* what;
        QByteArray answers;
        bool closes;
        std::optional<PlivError::Case> plivError;
        std::optional<WireError::Case> wireError;
    } cases[] = {
        {"all taken", "\x06\x06\x06", false, std::nullopt, std::nullopt},
        {"second refused", "\x06x\x06", false, PlivError::Case::rejected, std::nullopt},
        {"Mac closes early", "\x06", true, std::nullopt, WireError::Case::truncated},
    };
    for (const auto& row : cases) {
        SystemClock clock;
        auto pair = MacPair::make(clock);
        // The answers are waiting before the first item goes out, so the outcome depends on their
        // order and not on timing.
        pair.mac->post(row.answers);
        if (row.closes)
            run(pair.mac->finishSending());
        std::vector<OutgoingItem> items;
        for (int i = 0; i < 3; ++i)
            items.push_back(OutgoingItem::text(QStringLiteral("x"), QStringLiteral("t")));
        std::optional<PlivError::Case> plivError;
        std::optional<WireError::Case> wireError;
        try {
            run(Uplink::send(items, *pair.phone));
        } catch (const PlivError& error) {
            plivError = error.which();
        } catch (const WireError& error) {
            wireError = error.which();
        }
        EXPECT_EQ(plivError, row.plivError) << row.what;
        EXPECT_EQ(wireError, row.wireError) << row.what;
        EXPECT_TRUE(pair.phone->stream().failed()) << row.what; // closed either way
    }
}

TEST(Uplink, RepliesAreFramedAndAwaitedNoLongerThanAsked)
{
    const struct {
        const char* what;
        // A reply is a four-byte length, highest byte first, followed by that much JSON. The rows
        // give QByteArray an explicit size because the literals start with zero bytes, at which it
        // would otherwise stop.
        std::optional<QByteArray> reply;
        std::optional<PlivError::Case> plivError;
        std::optional<WireError::Case> wireError;
    } cases[] = {
        {"empty reply", QByteArray("\0\0\0\x02{}", 6), std::nullopt, std::nullopt},
        {"not JSON", QByteArray("\0\0\0\x01x", 5), std::nullopt, WireError::Case::malformedMessage},
        {"length 0", QByteArray("\0\0\0\0", 4), std::nullopt, WireError::Case::malformedMessage},
        {"no reply", std::nullopt, PlivError::Case::timeout, std::nullopt},
    };
    for (const auto& row : cases) {
        // Time moves only when the test advances it, so the 5 s limit can be tested to the tenth
        // of a second without waiting for it.
        ManualClock clock;
        auto pair = MacPair::make(clock);
        if (row.reply)
            pair.mac->post(*row.reply);
        std::optional<PlivResponse> reply;
        std::optional<PlivError::Case> plivError;
        std::optional<WireError::Case> wireError;
        bool done = false;
        // Declared after the variables the task writes to, so that it is destroyed before them.
        Scope scope;
        // The lambda captures nothing and takes its state as parameters. It is a temporary that is
        // gone once this statement ends, while the coroutine lives on; captures would dangle,
        // whereas the parameters are kept in the coroutine's own frame.
        scope.spawn(
            [](MacConnection& connection, auto& reply, auto& plivError, auto& wireError, bool& done) -> Task<void> {
                try {
                    reply = co_await Uplink::request(PlivRequest::folders(), {}, connection, 5s);
                } catch (const PlivError& error) {
                    plivError = error.which();
                } catch (const WireError& error) {
                    wireError = error.which();
                }
                done = true;
            }(*pair.phone, reply, plivError, wireError, done));
        // The request has to reach its wait before time moves. If it started after the advance,
        // its 5 s would end later than the test expects.
        settle();
        clock.advance(4'900ms);
        settle();
        // At 4.9 s the rows with a reply are finished, the malformed ones included, since those
        // fail as soon as they are read. Only the silent Mac is still awaited, and the last 100 ms
        // complete its limit.
        EXPECT_EQ(done, row.reply.has_value()) << row.what << ": the reply is awaited for 5 s";
        clock.advance(100ms);
        ASSERT_TRUE(waitFor([&] { return done; })) << row.what;
        EXPECT_EQ(reply.has_value(), !plivError && !wireError) << row.what;
        EXPECT_EQ(plivError, row.plivError) << row.what;
        EXPECT_EQ(wireError, row.wireError) << row.what;
    }
}

TEST(Uplink, AFullyAcknowledgedExchangeSucceedsWhateverTheClose)
{
    SystemClock clock;
    {
        // The Mac takes both items and goes before the phone's close can reach it.
        auto pair = MacPair::make(clock);
        pair.mac->post("\x06\x06");
        const std::vector items(2, OutgoingItem::text(QStringLiteral("x"), QStringLiteral("t")));
        // The Mac's end is destroyed at the first report of 1, while both acknowledgements are
        // already on their way. A second report of 1 resets an empty pointer, which does nothing.
        EXPECT_NO_THROW(run(Uplink::send(items, *pair.phone, [&](double fraction) {
            if (fraction == 1)
                pair.mac.reset();
        })));
    }
    {
        auto pair = MacPair::make(clock);
        Scope mac;
        mac.spawn([](std::unique_ptr<LinkStream>& stream) -> Task<void> {
            // A request travels as a four-byte length, a header, and a body whose size the header
            // gives. The Mac reads all of it before replying and then drops the connection at
            // once.
            const auto prefix = co_await stream->receive(4, false);
            const auto header = Wire::decodeHeader(*co_await stream->receive(Wire::headerLength(*prefix), false));
            (void)co_await stream->receive(qsizetype(header.size), false);
            stream->post(Wire::reply(PlivResponse::failure(QStringLiteral("nie"))));
            stream.reset();
        }(pair.mac));
        // A failure sent by the Mac is still a reply: it is returned, not thrown.
        EXPECT_EQ(run(Uplink::request(PlivRequest::folders(), {}, *pair.phone, 5s)),
                  PlivResponse::failure(QStringLiteral("nie")));
    }
}

TEST(Uplink, AFileThatShrankOrASourceThatFailsEndsTheBatch)
{
    SystemClock clock;
    const auto folder = freshFolder("sources");
    {
        auto pair = MacPair::make(clock);
        const auto file = writeFile(folder / "shrinks.bin", 1000);
        // The size is taken when the item is made. Cutting the file to 10 bytes afterwards leaves
        // it short of the 1000 already promised to the Mac, so the send must fail.
        const auto item = OutgoingItem::file(file);
        std::filesystem::resize_file(file, 10);
        try {
            run(Uplink::send({item}, *pair.phone));
            FAIL() << "sent a shrunk file";
        } catch (const PlivError& error) {
            EXPECT_EQ(error.which(), PlivError::Case::sourceChanged);
        }
        EXPECT_TRUE(pair.phone->stream().failed());
    }
    {
        // Counting items: a 1,048,576-byte file is half done after its first piece.
        auto pair = MacPair::make(clock);
        Scope mac;
        // Something has to read at the other end, or a file of this size could fill the buffers
        // and stall the send.
        mac.spawn([](MacPair& pair) -> Task<void> { (void)co_await pair.readAll(); }(pair));
        // The state is shared because copying the callable must not duplicate the item: the first
        // call hands it out and leaves nothing, and the next call throws.
        auto first = std::make_shared<std::optional<OutgoingItem>>(
            OutgoingItem::file(writeFile(folder / "first.bin", 1'048'576)));
        Uplink::NextItem next = [first]() -> Task<std::optional<OutgoingItem>> {
            if (!*first)
                throw std::runtime_error("the source broke");
            co_return std::exchange(*first, std::nullopt);
        };
        std::vector<double> progress;
        EXPECT_THROW(run(Uplink::send(next, 4, *pair.phone, [&](double fraction) { progress.push_back(fraction); })),
                     std::runtime_error);
        // With a count of four, each item is worth a quarter. Half of the first gives 0.125 and
        // all of it 0.25; then the source throws, its own exception reaches the caller and no
        // closing 1 is reported.
        EXPECT_EQ(progress, (std::vector<double>{0, 0.125, 0.25}));
        EXPECT_TRUE(pair.phone->stream().failed());
    }
}

TEST(Uplink, AFileSwappedForAPipeIsRefusedRatherThanWaitedOn)
{
    // Should the open wait for a writer after all, one comes as the test gives up on it, so that the
    // waiting thread ends with the test.
    struct Writer {
        std::filesystem::path pipe;
        ~Writer()
        {
            // Opening a pipe for writing without O_NONBLOCK would itself wait for a reader. With
            // it, the open fails at once when nobody is waiting, hence the check of the
            // descriptor.
            if (const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                ::close(fd);
        }
    };
    SystemClock clock;
    const auto file = writeFile(freshFolder("sources") / "swapped.bin", 1000);
    // The item is measured while the path is still an ordinary file, so the pipe can only be
    // noticed when the send opens it.
    const auto item = OutgoingItem::file(file);
    // The file has to go first, because mkfifo fails on a path that exists.
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const Writer rescue{file};
    auto pair = MacPair::make(clock);
    // Opening a pipe for reading normally blocks until a writer comes. The limit of 5 s turns such
    // a wait into a failed test instead of a hang.
    EXPECT_THROW(run(Uplink::send({item}, *pair.phone), 5s), NotAFileError);
    EXPECT_TRUE(pair.phone->stream().failed());
}

TEST(Uplink, WhatIsNotAFileIsRefusedAsSuchWhenItIsMeasured)
{
    // Here the refusal comes while the item is being made, before there is a connection.
    for (const auto& [what, path] : test::notFiles(freshFolder("sources")))
        EXPECT_THROW((void)OutgoingItem::file(path), NotAFileError) << what;
}

TEST(Uplink, AnExchangeThatCannotGoOnClosesItsConnection)
{
    using Expected = std::variant<PlivError, WireError, std::errc>;
    const auto folder = freshFolder("unsendable");
    const auto gone = writeFile(folder / "gone.bin", 10);
    // The item must be made before the file is removed, since making it reads the size.
    const auto goneItem = OutgoingItem::file(gone);
    std::filesystem::remove(gone);
    PlivRequest huge = PlivRequest::folders();
    huge.prompt = QString(300'000, 'p');

    const struct {
        const char* what;
        bool closedBefore;
        bool headerGoesOut; // before the body's source is opened
        std::vector<OutgoingItem> items;
        std::optional<PlivRequest> request;
        // For the oversized header this includes its length: the 20,000 letters of the name and 74
        // characters of JSON around them make 20,074.
        Expected expected;
    } cases[] = {
        {"closed before",
         true,
         false,
         {OutgoingItem::text(QStringLiteral("x"), QStringLiteral("t"))},
         std::nullopt,
         PlivError::connectionFailed(QStringLiteral("Połączenie zamknięte"))},
        {"file gone", false, true, {goneItem}, std::nullopt, std::errc::no_such_file_or_directory},
        // {"name":"n…n","kind":"text","size":1,"batch":{"index":0,"count":1,"bytes":1}}
        {"header too large",
         false,
         false,
         {OutgoingItem::text(QStringLiteral("x"), QString(20'000, 'n'))},
         std::nullopt,
         WireError(WireError::Case::headerTooLarge, 20'074)},
        {"request too large", false, false, {}, huge, WireError(WireError::Case::requestTooLarge)},
    };
    for (const auto& row : cases) {
        SystemClock clock;
        auto pair = MacPair::make(clock);
        if (row.closedBefore)
            pair.phone->stream().cancel();
        std::optional<Expected> seen;
        try {
            if (row.request)
                (void)run(Uplink::request(*row.request, row.items, *pair.phone, 5s));
            else
                run(Uplink::send(row.items, *pair.phone));
        } catch (const PlivError& error) {
            seen = error;
        } catch (const WireError& error) {
            seen = error;
        } catch (const std::system_error& error) {
            // A missing file arrives as the system's own error, not wrapped in a PlivError. Its
            // code is turned into an errc so that it fits the same comparison as the others.
            seen = std::errc(error.code().value());
        }
        EXPECT_EQ(seen, row.expected) << row.what;
        EXPECT_TRUE(pair.phone->stream().failed()) << row.what;
        // The Mac sees the end of the connection, and no body of the item that could not go.
        const auto seenByMac = run(pair.readAll());
        // Dropping the four length bytes leaves the header alone to be decoded. In the other rows
        // the failure comes before a single byte is sent.
        if (row.headerGoesOut)
            EXPECT_EQ(Wire::decodeHeader(seenByMac.mid(4)).name, QStringLiteral("gone.bin")) << row.what;
        else
            EXPECT_EQ(seenByMac.size(), 0) << row.what;
    }
}
