/*
 * Runs a real PlivListener against phones on loopback connections and checks what they get back,
 * what lands in the folders and what the recorder was told. The listener works on threads of its
 * own, so results are waited for with waitFor() and shared records are read through
 * Recorder::copy(). Its deadlines hang on a clock moved by hand, which lets a minute-long stall
 * pass at once. Most tests send everything with exchange(); those that need a connection left open
 * spawn a phone in a Scope and set its answer to "unset", which tells "no answer yet" from "closed
 * without a byte".
 */
#include "LinkTestSupport.h"

#include "base/Await.h"
#include "base/CrossThread.h"
#include "base/Strings.h"
#include "kit/link/DescriptorLimit.h"
#include "kit/link/PlivError.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#include <sanitizer/allocator_interface.h>
// The sanitizers bring their own allocator, so the C library's figures would say nothing about the
// heap.
#define PLIVOK_SANITIZED_HEAP 1
#endif
#endif
#ifndef PLIVOK_SANITIZED_HEAP
#define PLIVOK_SANITIZED_HEAP 0
#endif

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;

namespace {

// A listener with two paired phones, a legacy key and a device key, and fresh folders for each
// test. The clock and the recorder are declared before the listener, so they outlive it.
class Listener : public ::testing::Test {
protected:
    // `adjust` sees the finished recording setup just before the listener takes it over, so it can
    // wrap or replace callbacks.
    void start(const std::function<void(PlivListener::Setup&)>& adjust = {})
    {
        auto setup = recordingSetup(recorder, {DeviceKey::legacy(key32('l')), phoneKey}, staging, downloads);
        if (adjust)
            adjust(setup);
        listener = std::make_unique<PlivListener>(std::move(setup), clock);
        port = run(listener->start());
    }

    // One connection: everything sent, the sending side closed, and all the Mac wrote back.
    QByteArray exchange(const QByteArray& bytes, bool finish = true)
    {
        // Noted before dialling, so that the wait at the end is for this connection's session and
        // not for an earlier one.
        const auto sessions = recorder.statsCount();
        auto answer = run([](std::uint16_t port, DeviceKey key, QByteArray bytes, bool finish) -> Task<QByteArray> {
            auto phone = co_await Phone::dial(port, key);
            // A listener that refuses an item may close while the phone is still sending. The
            // failed send is ignored because what was written back is the result that counts.
            try {
                co_await phone.send(bytes);
                if (finish)
                    co_await phone.stream->finishSending();
            } catch (const PlivError&) {
            }
            co_return co_await phone.readToEnd();
        }(port, phoneKey, bytes, finish));
        // The phone can see the end of the connection before the listener has reported its stats.
        // Callers look at folders and records right after this returns, so the session has to be
        // over.
        EXPECT_TRUE(waitFor([&] { return recorder.statsCount() > sessions; }));
        return answer;
    }

    std::filesystem::path root = freshFolder("listener");
    std::filesystem::path staging = root / "staging";
    std::filesystem::path downloads = root / "downloads";
    SharedManualClock clock;
    Recorder recorder;
    DeviceKey phoneKey = DeviceKey::device("AbCdEfGhIj_", key32('p'));
    std::unique_ptr<PlivListener> listener;
    std::uint16_t port = 0;
};

QByteArray acks(int count)
{
    return QByteArray(count, Wire::ack);
}

// Splits a run of replies, each a four-byte length followed by its body. `bytes` has to begin at a
// reply: acknowledgement bytes in front would be read as part of a length, so callers cut them off
// first.
std::vector<PlivResponse> replies(QByteArray bytes)
{
    std::vector<PlivResponse> out;
    while (bytes.size() >= 4) {
        const auto length = Wire::replyLength(bytes.first(4));
        out.push_back(Wire::decodeReply(bytes.mid(4, length)));
        bytes.remove(0, 4 + length);
    }
    return out;
}

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A held chunk written out byte by byte: "abc" becomes 01, 00 00 00 03, 61 62 63.
QByteArray chunk(const QByteArray& bytes)
{
    return QByteArray(1, 0x01) + Wire::lengthPrefix(std::uint32_t(bytes.size())) + bytes;
}

// The opening of a held throw: a nameless hold header of size 0, then at once the header of the
// item itself.
QByteArray heldStart(const ItemHeader& own)
{
    return Wire::header(header({}, ItemKind::hold, 0)) + Wire::header(own);
}

// Gives the listener's end of a loopback connection a small send buffer, so that what it writes
// backs up after a few kilobytes.
void narrowPeer(int socket)
{
    // Both ends live in this process, so the listener's end is among its own descriptors: it is
    // the socket whose peer port is this socket's own port.
    sockaddr_in own{};
    socklen_t size = sizeof own;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&own), &size);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        sockaddr_in peer{};
        // getpeername() overwrites the size, so it is set again for each descriptor. The call
        // fails for files, pipes and listening sockets, which are then skipped.
        size = sizeof peer;
        if (descriptor == socket || ::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
            continue;
        if (peer.sin_family == AF_INET && peer.sin_port == own.sin_port) {
            const int buffer = 4096;
            ::setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        }
    }
}

// The bytes of every live heap allocation of the process. Unlike resident memory, this does not depend
// on whether the allocator hands freed pages back, so it falls as soon as something is freed.
std::int64_t heapInUse()
{
#if PLIVOK_SANITIZED_HEAP
    return std::int64_t(__sanitizer_get_current_allocated_bytes());
#else
    // uordblks covers blocks within malloc's arenas; large blocks that are mapped directly are
    // counted in hblkhd alone, so both are needed.
    const auto info = ::mallinfo2();
    return std::int64_t(info.uordblks + info.hblkhd);
#endif
}

// A receiver that keeps every item named "wait" until released, as the owner's side does while the
// main thread is busy or a file is copied to another disk; the rest it takes as the recording one does.
// A wait may outlive the listener's thread: its way back is an object that goes with the wait.
struct SlowReceiver {
    std::mutex lock;
    // Stays set after release(), so an item that arrives later does not wait at all.
    bool open = false;
    // One entry for each wait in progress, keyed by an object that lives on the thread where the
    // wait has to be resumed.
    std::map<QObject*, Completion<void>> waiting;
    // Atomic because the listener's thread counts it up while the test polls it.
    std::atomic<int> waits = 0;

    // Wraps the onReceive that is already in the setup, so it has to come after recordingSetup().
    // The callback keeps `this`, so the listener has to go before the receiver.
    void install(PlivListener::Setup& setup)
    {
        setup.onReceive = [this, inner = setup.onReceive](ReceivedItem item) {
            return receive(this, inner, std::move(item));
        };
    }
    void release()
    {
        // Held across the posts. A wait that is being dropped needs this lock before its home
        // object goes, so each home still in the map is alive when it is posted to.
        std::lock_guard hold{lock};
        open = true;
        // Emptying the map first keeps a wait from being completed twice. The completion is posted
        // because the waiting coroutine belongs to the home's thread, not to the caller's.
        for (auto& [home, done] : std::exchange(waiting, {}))
            CrossThread::post(home, [done = done] { done.succeed(); });
    }
    // A static coroutine that takes all it needs as parameters, which live in its frame for as
    // long as the wait lasts.
    static Task<std::optional<std::filesystem::path>> receive(SlowReceiver* self, PlivListener::OnReceive inner,
                                                              ReceivedItem item)
    {
        if (item.header.name == u"wait") {
            ++self->waits;
            co_await suspend<void>([self](Completion<void> done) {
                // Created on the thread of the waiting session, which makes that the thread its
                // posts are delivered on.
                auto home = std::make_unique<QObject>();
                // Looking at `open` and joining the map happen under one lock. Otherwise a
                // release() between the two would miss this wait, and it would go on for good.
                std::lock_guard hold{self->lock};
                if (self->open)
                    done.succeed();
                else
                    self->waiting.emplace(home.get(), std::move(done));
                // Takes the wait out of the map when it is over or dropped, so release() does not
                // post to an object that is gone.
                struct Leave {
                    SlowReceiver* self;
                    std::unique_ptr<QObject> home;
                    Leave(SlowReceiver* s, std::unique_ptr<QObject> h) : self(s), home(std::move(h)) {}
                    // Moving empties `home`, so the destructor of the moved-from object finds
                    // nothing to do.
                    Leave(Leave&&) noexcept = default;
                    ~Leave()
                    {
                        if (!home)
                            return;
                        // The entry is erased here, while `home` is destroyed after the
                        // destructor's body, so the map does not hold a dangling key.
                        std::lock_guard hold{self->lock};
                        self->waiting.erase(home.get());
                    }
                };
                return Leave{self, std::move(home)};
            });
        }
        co_return co_await inner(std::move(item));
    }
};

// Unlike exchange(), this lets a failed send through: it is for phones whose bytes the listener is
// expected to take.
Task<QByteArray> sendAndRead(std::uint16_t port, DeviceKey key, QByteArray bytes)
{
    auto phone = co_await Phone::dial(port, key);
    co_await phone.send(std::move(bytes));
    co_await phone.stream->finishSending();
    co_return co_await phone.readToEnd();
}

// A listener one of whose phones has sent a text that its receiver keeps waiting.
class WaitingListener : public Listener {
protected:
    void startWaiting()
    {
        start([&](PlivListener::Setup& setup) { slow.install(setup); });
        phones.spawn([](std::uint16_t port, DeviceKey key, QByteArray& answer) -> Task<void> {
            answer = co_await sendAndRead(port, key, item(header("wait", ItemKind::text, 2), "hi"));
        }(port, phoneKey, waiting));
        // From here on the item is in the receiver's hands. An ASSERT leaves just this function,
        // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitFor([&] { return slow.waits == 1; }));
    }
    // `slow` belongs to the derived class and would be destroyed before the base class's listener,
    // hence the explicit reset.
    void TearDown() override { listener.reset(); } // before the receiver it calls

    SlowReceiver slow;
    Scope phones;
    QByteArray waiting = "unset";
};

} // namespace

TEST_F(WaitingListener, ASessionWaitingForItsReceiverHoldsUpNoOther)
{
    ASSERT_NO_FATAL_FAILURE(startWaiting());

    // Another phone's batch goes through meanwhile, acknowledged item by item.
    QByteArray batch;
    for (int i = 0; i < 3; ++i)
        batch += item(header(QString("p%1.bin").arg(i), ItemKind::file, 200'000), QByteArray(200'000, char('a' + i)));
    // The second paired key is used here, so this is a different phone from the one that waits.
    EXPECT_EQ(run(sendAndRead(port, DeviceKey::legacy(key32('l')), batch)), acks(3));
    EXPECT_EQ(waiting, "unset");
    // The batch's session has to end by itself, leaving the waiting one as the single open
    // connection.
    EXPECT_TRUE(waitFor([&] { return listener->openConnections() == 1; }));

    slow.release();
    ASSERT_TRUE(waitFor([&] { return waiting != "unset"; }));
    EXPECT_EQ(waiting, acks(1));
}

TEST_F(WaitingListener, AStoppedListenerCountsAndAcknowledgesWhatItHandsOverThenWindsDown)
{
    ASSERT_NO_FATAL_FAILURE(startWaiting());

    // With true, running sessions are to be closed too, yet the one with an item at its receiver
    // goes on until that item is settled.
    listener->stop(true);
    // Gives anything the stop has queued for this thread a chance to run, so the two checks below
    // do not pass merely because nothing has happened yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(listener->openConnections(), 1u); // the session still runs, on its own thread
    EXPECT_FALSE(listener->finished());

    slow.release();
    ASSERT_TRUE(waitFor([&] { return waiting != "unset"; }));
    EXPECT_EQ(waiting, acks(1)); // the item in hand is acknowledged before the cut
    ASSERT_TRUE(waitFor([&] { return listener->finished(); }));
    EXPECT_EQ(listener->openConnections(), 0u);
    EXPECT_EQ(recorder.copy(&Recorder::items).size(), 1u);
}

TEST_F(WaitingListener, GoesWithoutWaitingForAReceiver)
{
    ASSERT_NO_FATAL_FAILURE(startWaiting());

    const auto began = std::chrono::steady_clock::now();
    // The receiver has not been released at this point, so a destructor that waited for it would
    // hang here.
    listener.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms);
    ASSERT_TRUE(waitFor([&] { return waiting != "unset"; }));
    EXPECT_EQ(waiting, ""); // cut without an acknowledgement, and nothing was taken
    EXPECT_TRUE(recorder.copy(&Recorder::items).empty());
}

TEST_F(Listener, TakesABatchUnderSafeNames)
{
    start();
    auto batch = [](QString name, std::int64_t index, const QByteArray& body) {
        auto head = header(std::move(name), ItemKind::file, std::uint64_t(body.size()));
        // Three items with 9 bytes in all, 3 in each.
        head.batch = BatchPosition{index, 3, 9};
        return item(head, body);
    };
    // The names try to climb out of the folder with slashes, carry a Windows path and start with a
    // dot. The last part of each path is kept, and the leading dot is dropped.
    const auto answer =
        exchange(batch("../../.ssh/authorized_keys", 0, "abc") + batch("C:\\Users\\x\\scan.pdf", 1, "def")
                 + batch(".profile", 2, "ghi") + item(header("t", ItemKind::text, 5), "hello"));
    EXPECT_EQ(answer, acks(4));
    EXPECT_EQ(filesBelow(downloads), (std::vector<std::filesystem::path>{"authorized_keys", "profile", "scan.pdf"}));
    EXPECT_EQ(contents(downloads / "scan.pdf"), "def");
    EXPECT_TRUE(filesBelow(staging).empty());

    const auto items = recorder.copy(&Recorder::items);
    ASSERT_EQ(items.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // Two path parts mean that each file was staged in a subfolder of its own or a shared one,
        // directly below staging; a leading ".." would mean that it had left staging.
        const auto relative = std::filesystem::relative(*items[i].file, staging);
        EXPECT_EQ(std::distance(relative.begin(), relative.end()), 2) << items[i].file->string();
        EXPECT_FALSE(relative.string().starts_with(".."));
    }
    EXPECT_EQ(items[3].text, "hello");

    const auto stats = recorder.copy(&Recorder::stats);
    // Stats come once for a connection, not once for each item.
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_TRUE(stats[0].accepted);
    EXPECT_EQ(stats[0].cipherSuite, Pairing::cipherSuite);
    EXPECT_EQ(stats[0].interface, "lo");
    EXPECT_EQ(stats[0].items, 4);
    // Three files of 3 bytes and a text of 5.
    EXPECT_EQ(stats[0].bytes, 14u);

    const auto events = recorder.copy(&Recorder::events);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(std::get<ReceiveEnded>(events.back()).complete, true);
    // The end of the transfer is the last event, so the final progress report is the one before
    // it.
    const auto& lastProgress = std::get<ReceiveProgress>(events[events.size() - 2]);
    EXPECT_EQ(lastProgress.done, 4);
    EXPECT_EQ(lastProgress.name, "t");
}

TEST_F(Listener, RefusedItemsGetNoAcknowledgementAndLeaveNothing)
{
    // The callback reads this by reference, so each assignment below changes what the running
    // listener is told about free space.
    std::optional<std::int64_t> free;
    start([&](PlivListener::Setup& setup) { setup.freeSpace = [&free](const auto&) { return free; }; });
    auto held = header("x", ItemKind::text, 0);
    // Each entry breaks one rule: a size past its limit, a body one byte short, an empty request,
    // a kind or hold that is not allowed in that form, or a header that cannot be read.
    const std::pair<const char*, QByteArray> cases[] = {
        {"text over its limit", item(header("t", ItemKind::text, Wire::maxText + 1), "abc")},
        {"file cut short", item(header("f", ItemKind::file, 1000), QByteArray(999, 'x'))},
        {"empty request", item(header("request", ItemKind::request, 0))},
        {"request over its limit", item(header("request", ItemKind::request, Wire::maxRequest + 1), "{}")},
        {"kind for parcels only", item(header("c", ItemKind::card, 0))},
        {"hold with a body", item(header({}, ItemKind::hold, 1), "x")},
        {"held text", heldStart(held)},
        {"header length 0", Wire::lengthPrefix(0)},
        {"header that does not read", Wire::lengthPrefix(2) + "{]"},
    };
    for (const auto& [what, bytes] : cases) {
        // An empty answer means that the connection was closed without an acknowledgement.
        EXPECT_EQ(exchange(bytes), QByteArray()) << what;
        EXPECT_TRUE(filesBelow(staging).empty()) << what;
    }

    // An item needs its own size on top of the reserve. For 1000 bytes, reserve + 999 is one byte
    // short, and reserve + 1000 just suffices.
    free = std::int64_t(PlivListener::reserve) + 999;
    EXPECT_EQ(exchange(item(header("big", ItemKind::video, 1000), QByteArray(1000, 'v'))), QByteArray());
    free = std::int64_t(PlivListener::reserve) + 1000;
    EXPECT_EQ(exchange(item(header("fits", ItemKind::video, 1000), QByteArray(1000, 'v'))), acks(1));

    EXPECT_TRUE(filesBelow(staging).empty());
    EXPECT_EQ(filesBelow(downloads), std::vector<std::filesystem::path>{"fits"});
    const auto events = recorder.copy(&Recorder::events);
    const auto noSpace =
        std::ranges::find_if(events, [](const auto& e) { return std::holds_alternative<ReceiveNoSpace>(e); });
    ASSERT_NE(noSpace, events.end());
    // The report names the kind, one item, the 1000 bytes it needed and the free space that was
    // found.
    EXPECT_EQ(std::get<ReceiveNoSpace>(*noSpace).shortfall,
              (ReceiveShortfall{ItemKind::video, 1, 1000, std::int64_t(PlivListener::reserve) + 999}));
    // `accepted` is about the connection and not its items, so it holds even where the item was
    // refused.
    for (const auto& stats : recorder.copy(&Recorder::stats))
        EXPECT_TRUE(stats.accepted);
}

TEST_F(Listener, AStalledBodyLosesItsConnection)
{
    start();
    Scope phones;
    QByteArray answer = "unset";
    phones.spawn([](std::uint16_t port, DeviceKey key, QByteArray& answer) -> Task<void> {
        auto phone = co_await Phone::dial(port, key);
        co_await phone.send(item(header("slow", ItemKind::photo, 100), QByteArray(40, 'x')));
        answer = co_await phone.readToEnd();
    }(port, phoneKey, answer));
    // Waits until the 40 bytes are on disk. If time moved earlier, the stall would be counted from
    // some moment before the last bytes arrived.
    ASSERT_TRUE(waitFor([&] {
        const auto files = filesBelow(staging);
        return files.size() == 1 && std::filesystem::file_size(staging / files[0]) == 40;
    }));
    // The limit is 60 s without progress: after 59 s the connection must still be open, and one
    // more second ends it.
    clock.advance(59s);
    EXPECT_EQ(listener->openConnections(), 1u);
    clock.advance(1s);
    ASSERT_TRUE(waitFor([&] { return answer != "unset"; }));
    EXPECT_EQ(answer, QByteArray());
    EXPECT_TRUE(filesBelow(staging).empty());
    ASSERT_TRUE(waitFor([&] { return recorder.statsCount() == 1; }));
    EXPECT_EQ(std::get<ReceiveEnded>(recorder.copy(&Recorder::events).back()).complete, false);
}

TEST_F(Listener, AcknowledgementsThatNeverLeaveDoNotCountAsTaken)
{
    start();
    // A phone with a tiny receive window, facing a Mac with a tiny send buffer, that reads nothing until
    // the Mac gives up on it.
    static constexpr int count = 5'000;
    Scope phones;
    // Flags between the test and the phone: `sent` says that the whole batch is out, and `read`
    // lets the phone start reading.
    std::atomic<bool> sent = false;
    std::atomic<bool> read = false;
    QByteArray answer;
    phones.spawn([](std::uint16_t port, DeviceKey key, std::atomic<bool>& sent, std::atomic<bool>& read,
                    QByteArray& answer) -> Task<void> {
        static SystemClock phoneClock;
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socket < 0)
            co_return; // nothing is sent, so the wait for it below fails
        // Set before connecting, because TCP settles the scale of its receive window during the
        // handshake.
        const int window = 4096;
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            co_return;
        ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
        const DeviceKey keys[] = {std::move(key)};
        Phone phone{std::make_unique<LinkStream>(socket, Pairing::tlsParameters(keys), LinkStream::Role::dialling)};
        co_await phone.stream->startAndWaitUntilReady(phoneClock, 10s);
        // The accepted socket exists for certain once the handshake is through, so the listener's
        // end can be found by now.
        narrowPeer(socket);
        QByteArray batch;
        // Texts without content: the batch stays small, yet each one asks for an acknowledgement.
        for (int i = 0; i < count; ++i)
            batch += item(header("t", ItemKind::text, 0));
        co_await phone.send(batch);
        co_await phone.stream->finishSending();
        sent = true;
        // Sleeping in short steps hands control back to the event loop while the phone leaves the
        // answers unread.
        while (!read)
            co_await phoneClock.sleep(10ms);
        answer = co_await phone.readToEnd();
    }(port, phoneKey, sent, read, answer));
    // All 5,000 items have reached the receiver although their acknowledgements are stuck; it is
    // the writing that stalls, not the reading.
    ASSERT_TRUE(waitFor([&] { return sent && recorder.copy(&Recorder::items).size() == std::size_t(count); }));
    clock.advance(PlivListener::Setup{}.stallTimeout);
    ASSERT_TRUE(waitFor([&] { return recorder.statsCount() == 1; }));
    read = true;
    ASSERT_TRUE(waitFor([&] { return phones.running() == 0; }));

    const auto stats = recorder.copy(&Recorder::stats)[0];
    // Every item was received, but those whose acknowledgement did not get out must be missing
    // from the count.
    EXPECT_LT(stats.items, count);
    EXPECT_EQ(answer, acks(stats.items)); // what was counted is exactly what the phone got
    EXPECT_EQ(std::get<ReceiveEnded>(recorder.copy(&Recorder::events).back()).complete, false);
}

TEST_F(Listener, AttachmentsReachOnlyTheNextRequest)
{
    start([&](PlivListener::Setup& setup) {
        setup.onRequest = [this](PlivRequest request, std::vector<std::filesystem::path> attachments,
                                 QByteArray) -> Task<PlivResponse> {
            {
                std::lock_guard hold{recorder.lock};
                recorder.requests.emplace_back(request, attachments);
            }
            PlivResponse reply;
            // The reply carries the number of attachments back, so the phone's side can check what
            // each request was given.
            reply.link = QString::number(attachments.size());
            co_return reply;
        };
    });
    auto attached = [](QString name, const QByteArray& body, ItemKind kind = ItemKind::file) {
        auto head = header(std::move(name), kind, std::uint64_t(body.size()));
        head.attachment = true;
        return item(head, body);
    };
    // Called on the spot to build the request's bytes once; the same bytes are sent twice below.
    const auto request = [] {
        auto [head, body] = Wire::request(PlivRequest::folders());
        return item(head, body);
    }();
    const auto answer =
        exchange(attached("one.txt", "1") + item(header("plain", ItemKind::file, 1), "p") + attached("two.txt", "2")
                 + attached("note", "n", ItemKind::text) + request + request);
    // The four items get one acknowledgement byte each, while a request is answered by a framed
    // reply instead.
    ASSERT_TRUE(answer.startsWith(acks(4)));
    const auto answers = replies(answer.mid(4));
    ASSERT_EQ(answers.size(), 2u);
    // The plain file and the attached text do not count, which leaves two files. The first request
    // uses them up, so the second gets none.
    EXPECT_EQ(answers[0].link, "2");
    EXPECT_EQ(answers[1].link, "0");
    const auto requests = recorder.copy(&Recorder::requests);
    ASSERT_EQ(requests.size(), 2u);
    // The handler is given the paths that onReceive returned, in the order of sending, and not
    // those in staging.
    EXPECT_EQ(requests[0].second, (std::vector{downloads / "one.txt", downloads / "two.txt"}));
    EXPECT_TRUE(requests[1].second.empty());
    const auto stats = recorder.copy(&Recorder::stats);
    // Requests are not counted as items.
    EXPECT_EQ(stats.at(0).items, 4);
}

TEST_F(Listener, WithoutAHandlerRequestsAreRefusedAndTheConnectionGoesOn)
{
    start();
    auto [head, body] = Wire::request(PlivRequest::folders());
    const auto answer = exchange(item(head, body) + item(header("t", ItemKind::text, 1), "x"));
    // The text's acknowledgement is the last byte, so everything before it has to be the reply to
    // the refused request.
    const auto refused = replies(answer.left(answer.size() - 1));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], PlivResponse::failure(tx("Ten komputer nie przyjmuje próśb.")));
    EXPECT_EQ(answer.right(1), acks(1));
}

TEST_F(Listener, HeldItemsLandOnReleaseAndVanishOtherwise)
{
    // Captured by reference, so clearing it later makes the same listener refuse its next capsule.
    bool keepCapsules = true;
    start([&](PlivListener::Setup& setup) {
        // A keeper that returns true has taken the file away itself; on false it leaves the file,
        // and the listener has to clean up.
        setup.onCapsule = [&](ReceivedItem item, const CapsuleTerm& term) {
            std::lock_guard hold{recorder.lock};
            recorder.capsules.emplace_back(item, term);
            if (keepCapsules)
                std::filesystem::rename(*item.file, root / "capsule");
            return keepCapsules;
        };
    });
    auto own = header("held.jpg", ItemKind::photo, 6);
    own.batch = BatchPosition{0, 1, 6};
    const QByteArray release(1, 0x02);
    const CapsuleTerm term = CapsuleTerm::make("0123456789abcdef0123456789abcdef", std::nullopt, true, 0, 1);
    const QByteArray termJson = Json::encode(term);
    const QByteArray withTerm = QByteArray(1, 0x03) + Wire::lengthPrefix(std::uint32_t(termJson.size())) + termJson;

    // The release may come before the content or after it. Either way the item lands when both are
    // complete.
    EXPECT_EQ(exchange(heldStart(own) + release + chunk("abc") + chunk("def")), acks(1));
    EXPECT_EQ(contents(downloads / "held.jpg"), "abcdef");
    EXPECT_EQ(exchange(heldStart(own) + chunk("abc") + chunk("def") + release), acks(1));
    // The name is already taken by the first throw, so a number is added to it.
    EXPECT_EQ(contents(downloads / "held 2.jpg"), "abcdef");

    // None of these may land. The first is complete with its 6 bytes but ends without a release;
    // "abcdefg" is one byte more than the header announced.
    const std::pair<const char*, QByteArray> refused[] = {
        {"cancelled", heldStart(own) + chunk("abc") + chunk("def")},
        {"second release", heldStart(own) + release + release + chunk("abcdef")},
        {"term after release", heldStart(own) + release + withTerm + chunk("abcdef")},
        {"chunk past the size", heldStart(own) + chunk("abcdefg")},
        {"unknown message", heldStart(own) + QByteArray(1, 0x04)},
    };
    for (const auto& [what, bytes] : refused) {
        EXPECT_EQ(exchange(bytes), QByteArray()) << what;
        EXPECT_TRUE(filesBelow(staging).empty()) << what;
    }

    // The term arrives between two chunks and works as a release that turns the item into a
    // capsule.
    EXPECT_EQ(exchange(heldStart(own) + chunk("abc") + withTerm + chunk("def")), acks(1));
    EXPECT_EQ(contents(root / "capsule"), "abcdef");
    keepCapsules = false;
    EXPECT_EQ(exchange(heldStart(own) + chunk("abcdef") + withTerm), QByteArray());
    EXPECT_TRUE(filesBelow(staging).empty());

    const auto capsules = recorder.copy(&Recorder::capsules);
    // The refused capsule was recorded as well, since the keeper notes it before saying no; the
    // five broken throws did not get that far.
    ASSERT_EQ(capsules.size(), 2u);
    EXPECT_EQ(capsules[0].second, term);
    EXPECT_EQ(recorder.copy(&Recorder::items).size(), 2u);
    const auto stats = recorder.copy(&Recorder::stats);
    EXPECT_EQ(stats.front().items, 1);
    // The manual clock does not move in this test, so the transfer takes exactly 0 seconds.
    EXPECT_EQ(stats.front().seconds, 0);
    EXPECT_TRUE(stats.front().heldSeconds);
}

TEST_F(Listener, AnUnreleasedItemGivesUpAfterTheHoldTime)
{
    start();
    Scope phones;
    QByteArray answer = "unset";
    auto own = header("held.jpg", ItemKind::photo, 3);
    phones.spawn([](std::uint16_t port, DeviceKey key, QByteArray bytes, QByteArray& answer) -> Task<void> {
        auto phone = co_await Phone::dial(port, key);
        co_await phone.send(bytes);
        answer = co_await phone.readToEnd();
    }(port, phoneKey, heldStart(own) + chunk("abc"), answer));
    // With its 3 bytes staged the item is complete, so the time that passes below is spent waiting
    // for the release and not for content.
    ASSERT_TRUE(waitFor([&] {
        const auto files = filesBelow(staging);
        return files.size() == 1 && std::filesystem::file_size(staging / files[0]) == 3;
    }));
    // An item may be held for 180 s, three times as long as a stalled body may pause.
    clock.advance(179s);
    EXPECT_EQ(listener->openConnections(), 1u);
    clock.advance(1s);
    ASSERT_TRUE(waitFor([&] { return answer != "unset"; }));
    EXPECT_EQ(answer, QByteArray());
    EXPECT_TRUE(filesBelow(staging).empty());
}

TEST_F(Listener, SilentConnectionsDoNotKeepAPhoneOut)
{
    // Every one of them, and the phone besides, may wait for its handshake here: what is measured is
    // what they leave behind.
    start([](PlivListener::Setup& setup) {
        // Room for the 500 silent connections and the phone; with a lower bound some would be
        // turned away, and the counts below would not be reached.
        setup.maxHandshakes = 600;
        setup.maxHandshakesPerAddress = 600;
    });
    // Taken with the listener already running, so its own sockets are part of the baseline.
    const int before = openDescriptors();
    // 500 connections that never start a handshake, held until the listener gives up on them; returns
    // the memory they held at their height.
    const auto flood = [&](const std::function<void()>& meanwhile) -> std::int64_t {
        std::vector<int> silent;
        for (int i = 0; i < 500; ++i) {
            const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (socket < 0) {
                ADD_FAILURE() << "no socket for connection " << i;
                break;
            }
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            silent.push_back(socket);
        }
        EXPECT_TRUE(waitFor([&] { return listener->openConnections() == 500; }));
        // Measured before `meanwhile` runs, so the phone's own connection does not add to the
        // figure.
        const auto held = heapInUse();
        meanwhile();
        // Runs out the time that a connection has to become ready, for all 500 at once.
        clock.advance(PlivListener::readinessTimeout);
        EXPECT_TRUE(waitFor([&] { return listener->openConnections() == 0; }));
        for (const int socket : silent)
            ::close(socket);
        // Both ends of each connection are in this process, so the test's own sockets have to be
        // closed before the count can fall back.
        EXPECT_TRUE(waitFor([&] { return openDescriptors() <= before; })) << openDescriptors() << " > " << before;
        return held;
    };

    // The first flood also grows what is kept for reuse (the event loop's table of watched sockets, the
    // listener's own); whatever a connection left behind after that would grow with every flood.
    (void)flood([&] { EXPECT_EQ(exchange(item(header("t", ItemKind::text, 2), "hi")), acks(1)); });
    EXPECT_EQ(recorder.statsCount(), 1u); // the silent ones never became ready
    // The baseline is taken after the first flood, when whatever is kept for reuse has already
    // grown to its size.
    const auto settled = heapInUse();
    const auto held = flood([] {});
    // A fiftieth is a tight bound: if the flood held just over the 2,048,000 bytes required below,
    // some 41,000 might remain, about 82 bytes for each connection.
    const auto after = heapInUse();
    // A waiting connection holds tens of kilobytes (its TLS state and buffers, its session); if each of
    // the 500 kept even a fiftieth of that after it went, the heap would stay that much larger.
    ASSERT_GT(held - settled, 500 * 4096) << "the measure does not see the connections";
    EXPECT_LE(after - settled, (held - settled) / 50)
        << "settled " << settled << ", held " << held << ", after " << after;
}

TEST(DescriptorLimit, TheSoftLimitRisesToTheHardOne)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max <= 1024)
        GTEST_SKIP() << "the hard limit leaves nothing to raise";
    rlimit lowered = saved;
    lowered.rlim_cur = 1024; // where a desktop session starts its programs
    // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
    // one, but could not get back a lowered hard limit.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    EXPECT_EQ(raiseDescriptorLimit(), saved.rlim_max);
    rlimit now{};
    ::getrlimit(RLIMIT_NOFILE, &now);
    // Asks the system as well, so the returned number is not simply taken at its word.
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(Listener, AHandshakeFloodPastTheOldDescriptorLimitKeepsNoPhoneOut)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    constexpr int flood = 1500;
    if (saved.rlim_max < rlim_t(flood) + 100)
        GTEST_SKIP() << "the stranger cannot open its connections";
    start();
    // This process as it would run with the usual soft limit, fewer descriptors than the flood.
    rlimit lowered = saved;
    lowered.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    // Puts the limit back even if an ASSERT leaves the test early; the tests that follow share
    // this process.
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};

    // The stranger, from another loopback address and in a process of its own, connects and never speaks.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    // The listener has threads, and fork() copies just the calling one. A lock held by another
    // thread would stay locked in the child, so the child keeps to direct system calls and leaves
    // through _exit().
    const pid_t stranger = ::fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        ::setrlimit(RLIMIT_NOFILE, &saved);
        // Binding to a loopback address of its own gives the stranger a separate share, apart from
        // the phone's.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7f000002);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The one byte the parent gets: 1 if every connection was started, 0 if any socket, bind
        // or connect failed.
        char made = 1;
        for (int i = 0; i < flood; ++i) {
            // Not waited for: a listener that has stopped accepting must not hold the stranger up.
            const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
                || (::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS))
                made = 0;
        }
        (void)::write(ready[1], &made, 1);
        ::pause();
        ::_exit(0);
    }
    // Ended however the test ends: it holds this process's output open.
    struct Reap {
        // The child sleeps in pause() and does not end by itself, so it is killed and then waited
        // for, which keeps it from staying behind as a zombie.
        pid_t pid;
        ~Reap()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reap{stranger};
    ::close(ready[1]);
    // The write end was closed here first, so a child that dies early shows up as end of file and
    // read() gives 0. The 20-second limit covers one that hangs.
    pollfd told{ready[0], POLLIN, 0};
    char made = 0;
    EXPECT_TRUE(::poll(&told, 1, 20'000) == 1 && ::read(ready[0], &made, 1) == 1 && made == 1)
        << "the stranger could not open its connections";
    ::close(ready[0]);

    // The paired phone throws meanwhile, and the stranger holds no more than its share.
    EXPECT_EQ(exchange(item(header("t", ItemKind::text, 2), "hi")), acks(1));
    // More connections than this were started, so the phone got in because the excess was turned
    // away, not because there was room for all.
    EXPECT_LE(listener->openConnections(), PlivListener::Setup{}.maxHandshakesPerAddress);
}

TEST_F(Listener, HandshakesInProgressAreBoundedInAllAsWellAsFromEachAddress)
{
    start([](PlivListener::Setup& setup) {
        setup.maxHandshakes = 4;
        setup.maxHandshakesPerAddress = 2;
    });
    // Three hosts that say nothing, each within its own share, and together past the bound in all.
    std::vector<int> silent;
    // Closes the sockets opened so far even when an ASSERT in the loop leaves the test early.
    struct Close {
        std::vector<int>& sockets;
        ~Close()
        {
            for (const int socket : sockets)
                ::close(socket);
        }
    } close{silent};
    // Three loopback hosts with two connections each make 6. Each host keeps to its share of 2, so
    // it must be the bound of 4 in all that turns connections away.
    for (std::uint32_t host = 2; host <= 4; ++host)
        for (int i = 0; i < 2; ++i) {
            const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(socket, 0);
            silent.push_back(socket);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(0x7f000000 | host);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
            ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        }
    // A connection past the bound is closed at once; the others wait for their handshake.
    const auto closed = [&] {
        int count = 0;
        for (const int socket : silent) {
            char byte = 0;
            // recv() gives 0 once the other side has closed, and -1 while an open connection has
            // nothing to read. MSG_PEEK leaves the stream as it is, so the check can be repeated.
            if (::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0)
                ++count;
        }
        return count;
    };
    // Of the 6 connections 4 may wait for their handshake, so 2 are closed.
    EXPECT_TRUE(waitFor([&] { return closed() == 2 && listener->openConnections() == 4; }))
        << closed() << " closed, " << listener->openConnections() << " open";
}

TEST_F(Listener, StopsForGood)
{
    // Built by hand because the fixture's start() would start it at once, and here the stop has to
    // come first.
    listener = std::make_unique<PlivListener>(recordingSetup(recorder, {phoneKey}, staging, downloads), clock);
    listener->stop(false);
    try {
        (void)run(listener->start());
        ADD_FAILURE() << "a stopped listener started";
    } catch (const PlivError& error) {
        // A start after a stop ends in an error, so a caller is not left waiting for a port.
        EXPECT_EQ(error.which(), PlivError::Case::cancelled);
    }
    EXPECT_TRUE(std::filesystem::is_directory(staging));
}

TEST_F(Listener, StopClosesRunningSessionsWhenAsked)
{
    start();
    Scope phones;
    QByteArray answer = "unset";
    phones.spawn([](std::uint16_t port, DeviceKey key, QByteArray& answer) -> Task<void> {
        auto phone = co_await Phone::dial(port, key);
        co_await phone.send(item(header("slow", ItemKind::photo, 100), QByteArray(10, 'x')));
        answer = co_await phone.readToEnd();
    }(port, phoneKey, answer));
    // A file in staging shows that the session is in the middle of an item when the stops arrive.
    ASSERT_TRUE(waitFor([&] { return !filesBelow(staging).empty(); }));
    // With false, running sessions are left alone, so the listener is not finished yet. The second
    // stop, with true, cuts them.
    listener->stop(false);
    EXPECT_EQ(listener->openConnections(), 1u);
    EXPECT_FALSE(listener->finished());
    listener->stop(true);
    ASSERT_TRUE(waitFor([&] { return answer != "unset"; }));
    EXPECT_TRUE(waitFor([&] { return listener->openConnections() == 0 && listener->finished(); }));
    // The half-received photo has to be gone along with its session.
    EXPECT_TRUE(filesBelow(staging).empty());
}

TEST_F(Listener, ServesSeveralPhonesAtOnce)
{
    const std::vector<DeviceKey> phones{DeviceKey::legacy(key32('l')), phoneKey,
                                        DeviceKey::device("ZyXwVuTsRq_", key32('q'))};
    start([&](PlivListener::Setup& setup) {
        // Replaces the fixture's two keys with three, one for each phone dialled below.
        setup.devices = phones;
        setup.onRequest = [this](PlivRequest request, std::vector<std::filesystem::path> attachments,
                                 QByteArray caller) -> Task<PlivResponse> {
            {
                std::lock_guard hold{recorder.lock};
                recorder.requests.emplace_back(request, attachments);
            }
            PlivResponse reply;
            // Each request names the key of its own connection, whoever else is connected.
            reply.link = *request.deviceName + u' ' + QString::fromUtf8(caller);
            co_return reply;
        };
    });
    constexpr int files = 4;
    // Sized before any phone starts: each coroutine holds a reference to its own element, which
    // would dangle if the vector grew.
    std::vector<QByteArray> answers(phones.size());
    Scope dialling;
    for (std::size_t i = 0; i < phones.size(); ++i) {
        QByteArray batch;
        for (int n = 0; n < files; ++n)
            batch += item(header(QString("p%1-%2.bin").arg(i).arg(n), ItemKind::file, 300'000),
                          QByteArray(300'000, char('a' + i)));
        PlivRequest hello = PlivRequest::folders();
        hello.deviceName = QString("phone %1").arg(i);
        auto [head, body] = Wire::request(hello);
        batch += item(head, body);
        dialling.spawn([](std::uint16_t port, DeviceKey key, QByteArray batch, QByteArray& answer) -> Task<void> {
            auto phone = co_await Phone::dial(port, key);
            co_await phone.send(batch);
            co_await phone.stream->finishSending();
            answer = co_await phone.readToEnd();
        }(port, phones[i], std::move(batch), answers[i]));
    }
    ASSERT_TRUE(waitFor([&] {
        (void)listener->openConnections(); // read here while the sessions change it there
        return recorder.statsCount() == phones.size();
    }));
    // The listener's stats can come before the phones have read to the end, so the answers are
    // waited for separately.
    ASSERT_TRUE(waitFor([&] { return std::ranges::none_of(answers, &QByteArray::isEmpty); }));

    for (std::size_t i = 0; i < phones.size(); ++i) {
        // The files' acknowledgements come first and the reply last, in the order in which the
        // phone sent them.
        ASSERT_TRUE(answers[i].startsWith(acks(files))) << i;
        const auto reply = replies(answers[i].mid(files));
        ASSERT_EQ(reply.size(), 1u);
        // The name comes from the request and the identity from the connection's key; a mix-up
        // between sessions would pair the wrong two.
        EXPECT_EQ(reply[0].link, QString("phone %1 ").arg(i) + QString::fromUtf8(phones[i].identity));
    }
    EXPECT_EQ(filesBelow(downloads).size(), phones.size() * files);
    // The phone with index 2 fills its files with 'a' + 2, which is 'c'.
    EXPECT_EQ(contents(downloads / "p2-3.bin"), std::string(300'000, 'c'));
    EXPECT_TRUE(filesBelow(staging).empty());
    EXPECT_EQ(listener->openConnections(), 0u);
}
