/*
 * Runs CurlHttpClient against live servers on the loopback interface and checks what reaches the
 * server, what comes back and which HttpError code a failure becomes. An exchange is either run to
 * its end with test::run, or spawned in a Scope while the test moves a clock, a gate or a sink and
 * polls with test::waitFor. Server handlers run on other threads than the test, so several tests
 * share data with them through a mutex, an atomic or a Gate. The test certificates are set up
 * before a client is made, and a handler held in a Gate has to be let go before its server is
 * destroyed.
 */
#include "platform/CurlHttpClient.h"

#include "tests/platform/TestServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace plivok;
using namespace std::chrono_literals;
using test::TestServer;
using Code = HttpError::Code;

namespace {

std::string pattern(std::size_t length, unsigned seed = 7)
{
    // The same length and seed give the same bytes, so a test can compare whole bodies without
    // keeping data files. Unsigned arithmetic wraps by definition. The byte is taken from bits 16
    // to 23 because the low bits of such a generator repeat after a short run, and a short period
    // could hide a piece that was shifted or sent twice.
    std::string bytes(length, '\0');
    unsigned state = seed;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 16);
    }
    return bytes;
}

// Takes a reply body that goes past the client's memory limit.
class Collect final : public HttpSink {
public:
    // A new head drops what came before, so `bytes` holds the body that followed the last one.
    void begin(const HttpHead&) override { bytes.clear(); }
    void write(std::span<const char> piece) override { bytes.append(piece.data(), piece.size()); }
    std::string bytes;
};

HttpRequest get(QByteArray url)
{
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

// Only an HttpError becomes a code; another exception passes through and fails the test by itself.
// When the exchange succeeds, the failure is recorded here and the caller gets Code::other, which
// no test here expects, so its own check fails as well.
Code failureOf(Task<HttpResponse> task)
{
    try {
        test::run(std::move(task));
    } catch (const HttpError& error) {
        return error.code();
    }
    ADD_FAILURE() << "the exchange did not fail";
    return Code::other;
}

// Lets a test release a server handler step by step.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    // open() only raises this count, so a step opened before its handler gets to await() is not
    // lost.
    int opened = 0;
    bool closed = false;

    void open()
    {
        const std::lock_guard hold(lock);
        ++opened;
        // Waiters may be after different steps, so all of them are woken and each checks its own
        // number.
        changed.notify_all();
    }
    void shut()
    {
        const std::lock_guard hold(lock);
        closed = true;
        changed.notify_all();
    }
    // True when step `n` was opened, false when the gate was shut first.
    bool await(int n)
    {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return opened >= n || closed; });
        // Shutting does not take back what was opened: with `opened` at 2 and the gate shut,
        // await(2) is still true and await(3) is false at once.
        return opened >= n;
    }
};

// Trust the test authority before any client is made.
struct Trusting {
    Trusting() { test::certificates(); }
};

// Bases are built before members, so the certificates exist when the initializer of `client` runs.
// As a member declared after it, Trusting would come too late.
class Http : public ::testing::Test, private Trusting {
protected:
    // Declared ahead of `client`, so it is built first and destroyed last; the client works by
    // this clock.
    SystemClock clock;
    std::unique_ptr<CurlHttpClient> client = std::make_unique<CurlHttpClient>(clock);
};

} // namespace

TEST_F(Http, StreamsLargeBodiesBothWays)
{
    const auto file = pattern(5'000'000);
    const auto source = test::freshFolder() / "source";
    std::ofstream(source, std::ios::binary) << file;

    TestServer server;
    std::mutex lock;
    std::vector<std::string> uploads;
    server.routes().Put("/up", [&](const httplib::Request& request, httplib::Response& response) {
        const std::lock_guard hold(lock);
        uploads.push_back(request.body);
        response.status = 204;
    });
    const auto download = pattern(4'000'000, 99);
    server.routes().Get("/down", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(download, "application/octet-stream");
    });
    server.start();

    // A slice of a file, and a reader with and without a length (the last goes out in chunks).
    const auto slice = file.substr(1'000, 3'000'000);
    auto readerFrom = [](std::string data) {
        // Position and data sit behind shared pointers, so copies of the reader go on from one
        // common place instead of each starting at its own. The minimum makes the last piece
        // short, and the call after that gives 0. That is the one sign of the end when no length
        // was stated.
        auto at = std::make_shared<std::size_t>(0);
        auto held = std::make_shared<std::string>(std::move(data));
        return [at, held](std::span<char> into) {
            const auto n = std::min(into.size(), held->size() - *at);
            std::memcpy(into.data(), held->data() + *at, n);
            *at += n;
            return n;
        };
    };
    std::vector<HttpBody> bodies = {
        HttpFileBody{source, 1'000, 3'000'000},
        HttpReaderBody{readerFrom(slice), qint64(slice.size())},
        HttpReaderBody{readerFrom(slice), std::nullopt},
    };
    for (auto& body : bodies) {
        auto request = get(server.url("/up"));
        request.method = "PUT";
        request.body = std::move(body);
        qint64 sent = 0;
        // Keeps the highest figure, so a later report that is lower does not hide how far the
        // upload got.
        request.progress = [&](qint64 up, qint64) { sent = std::max(sent, up); };
        const auto response = test::run(client->send(std::move(request)));
        EXPECT_EQ(response.status, 204);
        EXPECT_GE(sent, 3'000'000);
    }
    ASSERT_EQ(uploads.size(), 3u);
    // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would put two bodies of
    // 3,000,000 bytes into the message.
    for (const auto& upload : uploads)
        EXPECT_TRUE(upload == slice) << "an upload of " << upload.size() << " bytes differs";

    auto request = get(server.url("/down"));
    request.replyLimit = 1'000; // bounds memory only: the sink takes the body
    const auto sink = std::make_shared<Collect>();
    request.sink = sink;
    qint64 received = 0;
    request.progress = [&](qint64, qint64 down) { received = down; };
    const auto response = test::run(client->send(std::move(request)));
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_EQ(received, 4'000'000);
    EXPECT_TRUE(sink->bytes == download);
}

// Nothing but a regular file is read as a body: a pipe would hold the caller until a writer came.
TEST_F(Http, ABodyThatIsNoLongerAFileFailsAsAFileError)
{
    TestServer server;
    server.routes().Put("/up", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
    server.start();
    const auto folder = test::freshFolder();
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    // A pipe, a folder and nothing at all. The server answers 204 to an upload it gets, so the
    // failure has to come from the client's own look at the path.
    for (const auto& path : {folder / "pipe", folder, folder / "missing"}) {
        auto request = get(server.url("/up"));
        request.method = "PUT";
        request.body = HttpFileBody{path, 0, 10};
        EXPECT_EQ(failureOf(client->send(std::move(request))), Code::file) << path;
    }
}

TEST_F(Http, KeepsRepliesWithinTheLimit)
{
    TestServer server;
    server.routes().Get("/sized/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(std::string(std::stoul(request.matches[1]), 'a'), "text/plain");
    });
    server.routes().Get("/chunked/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
        const auto length = std::stoul(request.matches[1]);
        // A chunked reply announces no length, so the client can notice the excess only while the
        // body comes in. The provider is called with the offset reached so far until it calls
        // done(): for 262145 it writes 262 pieces of 1000 and one of 145.
        response.set_chunked_content_provider("text/plain", [length](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= length) {
                sink.done();
                return true;
            }
            const std::string piece(std::min<std::size_t>(1000, length - offset), 'a');
            return sink.write(piece.data(), piece.size());
        });
    });
    server.start();

    struct Case {
        const char* path;
        qint64 limit;
        bool fits;
    };
    // The limit is inclusive: 262144 bytes pass and one more fails, with or without an announced
    // length. Zero is a real limit too, which lets an empty body through and refuses a single
    // byte, and does not mean unlimited.
    const Case cases[] = {
        {"/sized/262144", 262'144, true},
        {"/sized/262145", 262'144, false},
        {"/chunked/262144", 262'144, true},
        {"/chunked/262145", 262'144, false},
        {"/sized/0", 0, true},
        {"/sized/1", 0, false},
    };
    for (const auto& [path, limit, fits] : cases) {
        auto request = get(server.url(path));
        request.replyLimit = limit;
        if (fits)
            EXPECT_EQ(test::run(client->send(std::move(request))).body.size(), limit) << path;
        else
            EXPECT_EQ(failureOf(client->send(std::move(request))), Code::tooLarge) << path;
    }
}

TEST_F(Http, AnnouncedOversizeStopsBeforeTheBody)
{
    // Far more than loopback's socket buffers hold, so only a client that stops early leaves it unsent.
    constexpr std::size_t announced = 256'000'000;
    std::atomic<bool> finished{true}; // before the server, which may still be writing as the test ends
    TestServer server;
    server.routes().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        // The flag starts as true and drops once the handler is reached, so a request that never
        // got here fails the last check as well.
        finished = false;
        response.set_content_provider(announced, "text/plain",
                                      [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          const std::string piece(65'536, 'a');
                                          const bool ok = sink.write(piece.data(), piece.size());
                                          // Turns true only when a successful write reaches the
                                          // announced length. 3,906 pieces make 255,983,616 bytes,
                                          // so it would take the 3,907th.
                                          finished = ok && offset + piece.size() >= announced;
                                          return ok;
                                      });
    });
    server.start();
    auto request = get(server.url("/big"));
    request.replyLimit = 262'144;
    qint64 received = 0;
    request.progress = [&](qint64, qint64 down) { received = down; };
    EXPECT_EQ(failureOf(client->send(std::move(request))), Code::tooLarge);
    // No body byte was reported, so the refusal came from the announced length and not from
    // counting up to the limit.
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(finished);
}

TEST(HttpIdle, StalledReplyTimesOutWhileASlowOneSurvives)
{
    // This test needs a clock it can move, so it does without the Http fixture and has to ask for
    // the certificates itself before the client is built.
    test::certificates();
    ManualClock clock;
    CurlHttpClient client(clock);
    Gate stall, drip;
    TestServer server;
    // The server waits for its handlers when it goes: they are let go first, even after a failed check.
    const auto letGo = qScopeGuard([&] {
        // Locals are destroyed in reverse order, so this guard, declared after the server, runs
        // before the server's destructor.
        stall.shut();
        drip.shut();
    });
    server.routes().Get("/stall", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&](std::size_t offset, httplib::DataSink& sink) {
            // The byte at offset 0 goes out at once. The next call blocks on a step that is never
            // opened, so shut() is its way out, and returning false then ends the reply.
            if (offset > 0 && !stall.await(1))
                return false;
            return sink.write("x", 1);
        });
    });
    server.routes().Get("/drip", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&](std::size_t offset, httplib::DataSink& sink) {
            const int step = int(offset); // one byte a step
            if (step == 5) {
                sink.done();
                return true;
            }
            // The first byte goes out freely, the second to fifth wait for steps 1 to 4, and the
            // call at offset 5 ends the reply.
            if (step > 0 && !drip.await(step))
                return false;
            return sink.write("x", 1);
        });
    });
    server.start();

    {
        // A byte comes, then nothing: the idle time passes and the exchange ends.
        auto request = get(server.url("/stall"));
        request.idleTimeout = 10s;
        std::atomic<qint64> received{0};
        request.progress = [&](qint64, qint64 down) { received = down; };
        std::exception_ptr error;
        bool done = false;
        // Declared after `error` and `done`, which the task refers to, so it is destroyed before
        // them when an ASSERT leaves the block early.
        Scope scope;
        // The lambda captures nothing and gets what it needs as parameters, which live in the
        // coroutine's frame. The lambda object is gone at the end of this statement, so captures
        // would dangle as soon as the task resumed.
        scope.spawn([](Task<HttpResponse> exchange, std::exception_ptr& error, bool& done) -> Task<> {
            try {
                co_await std::move(exchange);
            } catch (...) {
                error = std::current_exception();
            }
            // Set after the error is stored, so whoever sees `done` finds the outcome settled.
            done = true;
        }(client.send(std::move(request)), error, done));
        // The clock must not move before the first byte is in, as the quiet time is meant to count
        // from that byte.
        ASSERT_TRUE(test::waitFor([&] { return received > 0; }));
        clock.advance(9s);
        EXPECT_FALSE(done) << "nine quiet seconds are within the limit";
        // Nine and one make exactly ten, so reaching the limit is enough to end the exchange; it
        // need not be passed.
        clock.advance(1s);
        ASSERT_TRUE(test::waitFor([&] { return done; }));
        ASSERT_TRUE(error);
        try {
            std::rethrow_exception(error);
        } catch (const HttpError& failure) {
            EXPECT_EQ(failure.code(), Code::timedOut);
        }
        EXPECT_EQ(client.running(), 0u);
        // The handler is still blocked in await(1). Letting it go here ends it before the second
        // half starts.
        stall.shut();
    }

    {
        // A byte every eight seconds for over thirty seconds: never idle for ten.
        auto request = get(server.url("/drip"));
        request.idleTimeout = 10s;
        std::atomic<qint64> received{0};
        request.progress = [&](qint64, qint64 down) { received = down; };
        std::optional<HttpResponse> response;
        Scope scope;
        scope.spawn([](Task<HttpResponse> exchange, std::optional<HttpResponse>& response) -> Task<> {
            response = co_await std::move(exchange);
        }(client.send(std::move(request)), response));
        // Each round waits for byte `step`, lets eight seconds pass and then opens the way for the
        // next byte. Four rounds make 32 seconds, more than three times the limit, while each gap
        // stays below it. Opening before advancing would let the byte arrive ahead of the pause,
        // and the gap would no longer be certain.
        for (int step = 1; step < 5; ++step) {
            ASSERT_TRUE(test::waitFor([&] { return received >= step; })) << step;
            clock.advance(8s);
            drip.open();
        }
        ASSERT_TRUE(test::waitFor([&] { return response.has_value(); }));
        EXPECT_EQ(response->body, "xxxxx");
    }
    drip.shut();
}

// Takes the body until it has passed the next mark, then asks the client to hold on until the test lets
// it go on.
class Holding final : public HttpSink {
public:
    void begin(const HttpHead&) override {}
    bool ready(const std::function<void()>& resume) override
    {
        // Refuses for as long as the first mark is reached and keeps the callback that asks for
        // more. Once the list of marks is empty the sink takes whatever comes.
        if (!marks.empty() && bytes.size() >= marks.front()) {
            waiting = resume;
            return false;
        }
        return true;
    }
    void write(std::span<const char> piece) override { bytes.append(piece.data(), piece.size()); }
    void goOn()
    {
        // Call goOn() only during a hold, since it needs a mark to remove and a callback to run.
        // The mark goes first: the callback may lead straight back into ready(), which would meet
        // the same mark and refuse again.
        marks.erase(marks.begin());
        // `waiting` is emptied before the call and not after it, because ready() may store a new
        // callback while this one runs, and clearing it later would lose that one.
        std::exchange(waiting, {})();
    }
    std::vector<std::size_t> marks;
    std::function<void()> waiting;
    std::string bytes;
};

TEST(HttpSinkWait, AFullSinkHoldsTheReplyBackWithoutTimingOut)
{
    test::certificates();
    ManualClock clock;
    CurlHttpClient client(clock);
    TestServer server;
    const auto body = pattern(3'000'000, 11);
    server.routes().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    server.start();

    auto sink = std::make_shared<Holding>();
    // The first hold comes as soon as there is a byte, the second halfway through the 3,000,000.
    // Marks are looked at between pieces, so the sink may already hold more than the mark when it
    // says no.
    sink->marks = {1, 1'500'000};
    auto request = get(server.url("/big"));
    request.sink = sink;
    request.idleTimeout = 10s;
    std::optional<HttpResponse> response;
    std::exception_ptr error;
    Scope scope;
    scope.spawn(
        [](Task<HttpResponse> exchange, std::optional<HttpResponse>& response, std::exception_ptr& error) -> Task<> {
            try {
                response = co_await std::move(exchange);
            } catch (...) {
                error = std::current_exception();
            }
        }(client.send(std::move(request)), response, error));

    for (int hold = 0; hold < 2; ++hold) {
        ASSERT_TRUE(test::waitFor([&] { return sink->waiting != nullptr; })) << hold;
        const auto held = sink->bytes.size();
        // A minute of waiting for the sink is no silence of the server's.
        clock.advance(60s);
        // The manual clock gives the client no real time to act. Without these 300 milliseconds
        // the two checks below could pass simply because nothing had had time to go wrong.
        SystemClock real;
        test::run([](Clock& real) -> Task<void> { co_await real.sleep(300ms); }(real)); // lets the loop run
        EXPECT_FALSE(response || error) << hold;
        EXPECT_EQ(sink->bytes.size(), held) << hold;
        sink->goOn();
    }
    // Waits for an error as well as for a reply, so a failed exchange shows at once and not after
    // the whole wait.
    ASSERT_TRUE(test::waitFor([&] { return response || error; }));
    ASSERT_FALSE(error);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(sink->bytes, body);
}

TEST_F(Http, CancellingStopsTheTransferAtOnce)
{
    TestServer server;
    std::atomic<bool> writeFailed{false};
    server.routes().Get("/endless", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
            const std::string piece(16'384, 'a');
            std::this_thread::sleep_for(1ms);
            // A failed write is how the handler learns that the client has gone, and it is the one
            // way out of this provider.
            if (!sink.write(piece.data(), piece.size())) {
                writeFailed = true;
                return false;
            }
            return true;
        });
    });
    server.start();

    auto request = get(server.url("/endless"));
    // 2^40 bytes is out of reach: at 16,384 bytes a piece and at least a millisecond for each, it
    // would take more than 18 hours. So the cancel ends the transfer and not the limit.
    request.replyLimit = qint64(1) << 40;
    qint64 received = 0;
    request.progress = [&](qint64, qint64 down) { received = down; };
    bool resumed = false;
    Scope scope;
    scope.spawn([](Task<HttpResponse> exchange, bool& resumed) -> Task<> {
        co_await std::move(exchange);
        resumed = true;
    }(client->send(std::move(request)), resumed));
    // Waiting for a good part of the body makes sure that the cancel hits a transfer under way and
    // not one still connecting.
    ASSERT_TRUE(test::waitFor([&] { return received > 100'000; }));
    EXPECT_EQ(client->running(), 1u);
    scope.cancel();
    // Read right after cancel() with no waiting in between, so the client has to drop the transfer
    // within that call. The server notices the closed connection in its own time, which is why the
    // next check waits.
    EXPECT_EQ(client->running(), 0u) << "the transfer left the client when its task went";
    EXPECT_TRUE(test::waitFor([&] { return writeFailed.load(); })) << "the server saw the connection close";
    // A cancelled task is dropped where it stands and does not run on past its co_await.
    EXPECT_FALSE(resumed);
}

TEST_F(Http, RefusesHeadersThatCouldSplitBeforeSending)
{
    TestServer server;
    std::atomic<int> requests{0};
    server.routes().Get("/", [&](const httplib::Request&, httplib::Response&) { ++requests; });
    server.start();

    // The values hold a line break in each of its forms and a zero byte; the names hold a blank, a
    // colon and nothing at all. The zero byte needs the explicit length, 3 + 1 + 3 = 7, because
    // the text would otherwise end at `box`.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"X-Pliv-Box", "box\r\nX-Injected: 1"},
        {"X-Pliv-Box", "box\nX-Injected: 1"},
        {"X-Pliv-Box", "box\rX"},
        {"X-Pliv-Box", QByteArray("box\0key", 7)},
        {"X-Pliv Box", "v"},
        {"X-Pliv:Box", "v"},
        {"", "v"},
    };
    for (const auto& [name, value] : cases) {
        auto request = get(server.url("/"));
        // The bad header follows a good one, so the whole list has to be checked before anything
        // is sent.
        request.headers = {{"Authorization", "Bearer t"}, {name, value}};
        EXPECT_EQ(failureOf(client->send(std::move(request))), Code::badRequest) << name.toStdString();
    }
    auto request = get(server.url("/"));
    // The method goes into the request line, where a line break would do the same as in a header.
    request.method = "GET /x HTTP/1.1\r\n";
    EXPECT_EQ(failureOf(client->send(std::move(request))), Code::badRequest);
    EXPECT_EQ(requests, 0);
}

TEST_F(Http, SendsTheUrlAndHeadersAsGiven)
{
    TestServer server;
    std::mutex lock;
    httplib::Request seen;
    // The pattern matches any path, so a target that was changed on the way still gets here and
    // shows up in the comparison below.
    server.routes().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        const std::lock_guard hold(lock);
        seen = request;
        response.status = 404;
        response.set_content(R"({"error":"not_found"})", "application/json");
    });
    server.start();

    // Normalising or encoding again would change this target: `/a/../b` would shrink to `/b`, and
    // `%2F`, `%20` or `+` could come out in another spelling. A signed or escaped address has to
    // arrive byte for byte.
    auto request = get(server.url("/a/../b%2Fc?q=%20x&r=a+b"));
    request.headers = {{"X-Pliv-After", "0"}};
    const auto response = test::run(client->send(std::move(request)));
    EXPECT_EQ(response.status, 404) << "a status is an answer, not an error";
    EXPECT_EQ(response.body, R"({"error":"not_found"})");
    // The server sends this header as `Content-Type`, so finding it by the lower-case name shows
    // that case does not matter in a lookup.
    EXPECT_EQ(response.header("content-type"), "application/json");
    const std::lock_guard hold(lock);
    EXPECT_EQ(seen.target, "/a/../b%2Fc?q=%20x&r=a+b");
    EXPECT_EQ(seen.get_header_value("X-Pliv-After"), "0");
    EXPECT_FALSE(seen.has_header("Accept")) << "nothing is added that the caller did not ask for";
    EXPECT_FALSE(seen.has_header("User-Agent"));
}

namespace {

// A loopback port on which something accepts connections and closes them at once.
class Slammer {
public:
    Slammer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The port in the address is still 0, which lets the system pick a free one, and
        // getsockname() then writes the chosen number back. The thread starts after listen(), so a
        // client can connect as soon as the constructor returns.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 8) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no loopback socket");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (true) {
                const int peer = ::accept(fd_, nullptr, nullptr);
                if (peer < 0 || stopping_)
                    break;
                ::close(peer);
            }
        });
    }
    ~Slammer()
    {
        // The flag goes up before shutdown() wakes accept(), so the loop ends whether accept()
        // fails or still returns a peer. The descriptor is closed after the join, because its
        // number could otherwise be given to something else while the thread still uses it.
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    [[nodiscard]] int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

int closedPort()
{
    // Takes a port from the system, notes its number and gives it back without ever listening, so
    // a connection there is refused for as long as no other program takes that port.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("no socket for a closed port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The result is kept instead of throwing at once, so the descriptor is closed on failure too.
    const bool named = ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0
                       && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(fd);
    if (!named)
        throw std::runtime_error("no port to close");
    return ntohs(address.sin_port);
}

QByteArray loopback(const char* scheme, int port)
{
    return QByteArray(scheme) + "://127.0.0.1:" + QByteArray::number(port) + "/";
}

} // namespace

TEST_F(Http, BrokenConnectionsAreLostAndMissingPeersOffline)
{
    TestServer server;
    server.routes().Get("/cut", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(5'000, "application/octet-stream",
                                      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset >= 1'000)
                                              return false; // the connection goes, 4,000 bytes short
                                          const std::string piece(1'000, 'a');
                                          return sink.write(piece.data(), piece.size());
                                      });
    });
    server.start();
    Slammer slammer;

    struct Case {
        QByteArray url;
        Code expected;
    };
    // What counts is whether a connection came about. Once a peer has accepted, losing it is
    // connectionLost, be it in the handshake, before the reply or within the body; where nobody
    // accepts it is offline.
    const Case cases[] = {
        {server.url("/cut"), Code::connectionLost},
        {loopback("http", slammer.port()), Code::connectionLost},  // closed before a byte of reply
        {loopback("https", slammer.port()), Code::connectionLost}, // closed during the handshake
        {loopback("https", closedPort()), Code::offline},          // nobody listens
    };
    for (const auto& [url, expected] : cases) {
        auto request = get(url);
        // Without this the plain http row would end as badRequest before a connection was tried.
        request.allowPlainLoopback = true;
        EXPECT_EQ(failureOf(client->send(std::move(request))), expected) << url.toStdString();
    }
}

TEST(HttpErrors, FollowTheOfflineAndLostConnectionCodes)
{
    // libcurl's numbers, from libcurl-errors(3).
    const std::pair<int, Code> cases[] = {
        {6, Code::offline},         // could not resolve host
        {5, Code::offline},         // could not resolve proxy
        {7, Code::offline},         // could not connect: refused, no route, network unreachable
        {28, Code::timedOut},       // operation timed out
        {18, Code::connectionLost}, // partial file
        {52, Code::connectionLost}, // got nothing
        {55, Code::connectionLost}, // send error
        {56, Code::connectionLost}, // receive error
        {92, Code::connectionLost}, // HTTP/2 stream error
        {60, Code::tls},            // peer failed verification
        {35, Code::tls},            // handshake failed
        {63, Code::tooLarge},       // maximum file size exceeded
        {3, Code::badRequest},      // URL malformed
        {8, Code::badResponse},     // weird server reply
    };
    for (const auto& [number, expected] : cases) {
        // The mapping is asked directly by number, so codes that are hard to provoke, such as an
        // HTTP/2 stream error, need no server.
        const auto error = CurlHttpClient::errorFor(number, "");
        EXPECT_EQ(error.code(), expected) << number;
        EXPECT_EQ(error.transportCode(), number);
        // networkDown() has to hold for exactly these three codes. The rows for tls, size, URL and
        // bad reply check that it is false for the others.
        const bool down = expected == Code::offline || expected == Code::timedOut || expected == Code::connectionLost;
        EXPECT_EQ(error.networkDown(), down) << number;
    }
    // Number 35 alone does not decide. In the table it comes with an empty message and means tls;
    // with SSL_ERROR_SYSCALL in the message the connection went away during the handshake, so it
    // counts as lost.
    EXPECT_EQ(CurlHttpClient::errorFor(35, "OpenSSL SSL_connect: SSL_ERROR_SYSCALL in connection").code(),
              Code::connectionLost);
}

TEST_F(Http, SpeaksOnlyHttpsExceptToLoopbackWhenAllowed)
{
    TestServer plain(TestServer::Kind::plain);
    std::atomic<int> requests{0};
    plain.routes().Get("/", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("ok", "text/plain");
    });
    plain.start();

    struct Case {
        QByteArray url;
        bool allow;
        bool answers;
    };
    // The whole host is judged and not its beginning: `127.0.0.1.example` starts like the loopback
    // address but is an ordinary name. The permission covers plain http alone, so ftp to the
    // loopback address and a file URL are refused even with it.
    const Case cases[] = {
        {plain.url("/"), false, false},
        {plain.url("/"), true, true},
        {plain.url("/", "localhost"), true, true},
        {"http://192.0.2.1/", true, false},
        {"http://127.0.0.1.example/", true, false},
        {"ftp://127.0.0.1/", true, false},
        {"file:///etc/passwd", true, false},
        {"not a url", true, false},
    };
    // Counts the rows that should be answered, so a request that was reported as refused but still
    // reached the server would show in the total.
    int expectedRequests = 0;
    for (const auto& [url, allow, answers] : cases) {
        auto request = get(url);
        request.allowPlainLoopback = allow;
        if (answers) {
            EXPECT_EQ(test::run(client->send(std::move(request))).body, "ok") << url.toStdString();
            ++expectedRequests;
        } else {
            EXPECT_EQ(failureOf(client->send(std::move(request))), Code::badRequest) << url.toStdString();
        }
    }
    EXPECT_EQ(requests, expectedRequests);
}

TEST_F(Http, ChecksCertificates)
{
    TestServer stranger(TestServer::Kind::stranger);
    stranger.routes().Get(
        "/", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
    stranger.start();
    // Both servers would answer `ok`, so the tls error shows that the exchange was given up before
    // a reply was taken.
    EXPECT_EQ(failureOf(client->send(get(stranger.url("/")))), Code::tls);

    TestServer trusted;
    trusted.routes().Get(
        "/", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
    trusted.start();
    EXPECT_EQ(test::run(client->send(get(trusted.url("/", "localhost")))).body, "ok");
}

TEST_F(Http, RedirectsKeepCredentialsAtHome)
{
    TestServer elsewhere;
    std::mutex lock;
    // Filled by the handlers of both servers in the order of the exchanges below: /landing first,
    // then /there. The request that is not followed and the one sent to /plain add nothing.
    std::vector<httplib::Headers> seen;
    elsewhere.routes().Get("/landing", [&](const httplib::Request& request, httplib::Response& response) {
        const std::lock_guard hold(lock);
        seen.push_back(request.headers);
        response.set_content("landed", "text/plain");
    });
    elsewhere.start();
    TestServer home;
    home.routes().Get("/away", [&](const httplib::Request&, httplib::Response& response) {
        // Both servers run on this machine, and `elsewhere` still has to count as another origin.
        response.set_redirect(elsewhere.url("/landing").toStdString(), 302);
    });
    // A 303 turns the POST into a GET, which is why /there is registered for GET alone. A repeated
    // POST would find no route and never return `stayed`.
    home.routes().Post(
        "/here", [&](const httplib::Request&, httplib::Response& response) { response.set_redirect("/there", 303); });
    home.routes().Get("/there", [&](const httplib::Request& request, httplib::Response& response) {
        const std::lock_guard hold(lock);
        seen.push_back(request.headers);
        response.set_content("stayed", "text/plain");
    });
    home.routes().Get("/plain", [&](const httplib::Request&, httplib::Response& response) {
        // Nothing needs to listen there. The redirect has to be refused for its scheme, and
        // badRequest in place of offline tells that no connection was tried.
        response.set_redirect("http://127.0.0.1:1/", 302);
    });
    home.start();
    // Three headers that carry credentials and one that does not, so dropping every header on a
    // redirect would be noticed too.
    const HttpHeaders credentials = {{"Authorization", "Bearer secret"},
                                     {"Cookie", "session=1"},
                                     {"X-Pliv-Box-Key", "key"},
                                     {"Accept", "text/plain"}};

    auto unfollowed = get(home.url("/away"));
    unfollowed.headers = credentials;
    const auto answer = test::run(client->send(std::move(unfollowed)));
    EXPECT_EQ(answer.status, 302) << "redirects are not followed unless asked";

    auto away = get(home.url("/away"));
    away.headers = credentials;
    away.followRedirects = true;
    const auto landed = test::run(client->send(std::move(away)));
    EXPECT_EQ(landed.body, "landed");
    EXPECT_EQ(landed.url, elsewhere.url("/landing"));

    auto here = get(home.url("/here"));
    here.method = "POST";
    here.body = QByteArray("{}");
    here.headers = credentials;
    here.followRedirects = true;
    EXPECT_EQ(test::run(client->send(std::move(here))).body, "stayed");

    auto down = get(home.url("/plain"));
    down.followRedirects = true;
    down.allowPlainLoopback = false;
    EXPECT_EQ(failureOf(client->send(std::move(down))), Code::badRequest) << "https never leads to http";

    const std::lock_guard hold(lock);
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(seen.size(), 2u);
    const auto& other = seen[0];
    EXPECT_EQ(other.count("Authorization"), 0u);
    EXPECT_EQ(other.count("Cookie"), 0u);
    // This is no standard header, so a rule for Authorization and Cookie alone would let it
    // through to the other server.
    EXPECT_EQ(other.count("X-Pliv-Box-Key"), 0u);
    EXPECT_EQ(other.count("Accept"), 1u);
    const auto& same = seen[1];
    EXPECT_EQ(same.count("Authorization"), 1u) << "the same origin keeps them";
    EXPECT_EQ(same.count("X-Pliv-Box-Key"), 1u);
}

TEST(HttpClose, ClosingTheClientFailsWhatRuns)
{
    test::certificates();
    SystemClock clock;
    // Held by pointer so that the test can destroy the client at a chosen moment, while the task
    // still waits for its reply.
    auto client = std::make_unique<CurlHttpClient>(clock);
    Gate gate;
    TestServer server;
    const auto letGo = qScopeGuard([&] { gate.shut(); });
    server.routes().Get("/wait", [&](const httplib::Request&, httplib::Response& response) {
        // No step is ever opened, so the handler stays here until the gate is shut and no reply
        // can come before the client is gone.
        gate.await(1);
        response.set_content("late", "text/plain");
    });
    server.start();
    std::optional<Code> failure;
    Scope scope;
    scope.spawn([](Task<HttpResponse> exchange, std::optional<Code>& failure) -> Task<> {
        try {
            co_await std::move(exchange);
        } catch (const HttpError& error) {
            failure = error.code();
        }
    }(client->send(get(server.url("/wait"))), failure));
    // Makes sure that the exchange is running, since closing an idle client would prove nothing.
    ASSERT_TRUE(test::waitFor([&] { return client->running() == 1; }));
    client.reset();
    // Read without waiting: the destructor has to fail the exchange and let the task run into its
    // catch block before reset() returns. This differs from cancelling a Scope, after which the
    // task does not resume at all.
    EXPECT_EQ(failure, Code::cancelled);
    gate.shut();
}
