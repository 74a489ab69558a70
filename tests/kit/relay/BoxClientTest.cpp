/*
 * Runs the mailbox client against a loopback relay with scripted replies and a clock moved by
 * hand. The first half checks how requests carry credentials and bodies, and how replies and error
 * statuses become values or typed refusals. The second half drives object downloads through
 * dropped connections, resumed ranges, retry pauses and cancellation. There a test queues replies,
 * starts the download in a scope, lets each pause pass and then looks at the file, the progress
 * reports and the requests seen.
 */
#include "kit/relay/BoxClient.h"

#include "tests/kit/relay/LoopbackRelay.h"
#include "tests/kit/relay/RelayTesting.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using test::LoopbackRelay;
using Case = RelayAPIError::Case;
using namespace std::chrono_literals;

// The client is built from the relay and the clock, so it is declared after them and destroyed
// before them.
struct BoxClientTest : ::testing::Test {
    LoopbackRelay relay;
    ManualClock clock;
    BoxClient box{relay.server(), relay.http(), clock};
};

TEST(BoxClientStatus, MailboxStatusesMapToTheirCases)
{
    // Some statuses are enough by themselves, while others need the error word in the body. A 404
    // means not found only when the body says so; a bare 404 or an HTML page keeps its plain
    // status. A 429 without a body means rate limited, but with an unfamiliar word it stays a
    // plain 429. 507 has its own case, ahead of the general one for server failures.
    const std::tuple<int, const char*, RelayAPIError> rows[] = {
        {401, "", RelayAPIError(Case::unauthorized)},
        {404, R"({"error":"not_found"})", RelayAPIError(Case::notFound)},
        {404, "", RelayAPIError::status(404, std::nullopt)},
        {404, "<html>", RelayAPIError::status(404, std::nullopt)},
        {410, R"({"error":"locked"})", RelayAPIError(Case::gone)},
        {413, "", RelayAPIError(Case::tooLarge)},
        {429, R"({"error":"box_full"})", RelayAPIError(Case::boxFull)},
        {429, "", RelayAPIError(Case::rateLimited)},
        {429, R"({"error":"rate_limited"})", RelayAPIError(Case::rateLimited)},
        {429, R"({"error":"locked"})", RelayAPIError::status(429, "locked")},
        {400, R"({"error":"bad_request"})", RelayAPIError::status(400, "bad_request")},
        {507, "", RelayAPIError(Case::quota)},
        {503, R"({"error":"x"})", RelayAPIError::server(503)},
    };
    for (const auto& [status, body, expected] : rows)
        EXPECT_EQ(BoxClient::mapStatus(status, QByteArray(body)), expected) << status << " " << body;
}

TEST_F(BoxClientTest, MailboxRequestsCarryTheirCredentials)
{
    const BoxKeys keys{"AAAAAAAAAAAAAAAAAAAAAA", "read-key", "own-post"};
    test::run(box.registerBox(keys, "tok"));
    // This call reads a token from the reply body, so it needs an answer of its own.
    relay.then(LoopbackRelay::answer(200, R"({"token":"dev-token"})"));
    EXPECT_EQ(test::run(box.registerDevice(DeviceKind::mac, "tok")), "dev-token");
    test::run(box.setPushHandle(std::nullopt, "b", "k"));
    test::run(box.addPoster("p1", "contact", "b", "k"));
    test::run(box.sendDeliveryReceipt("d1", DeliveryResult::rejected, "b", "k"));
    test::run(box.deleteBox("b", "k"));

    const auto seen = relay.seen();
    // An assertion, since the indexing below would run past the end if a request were missing.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].method + seen[0].path, "PUT/api/box");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok");
    EXPECT_EQ(test::bodyOf(seen[0].body),
              (Json::Value{{"box", keys.box.toStdString()}, {"key", "read-key"}, {"post", "own-post"}}));
    EXPECT_EQ(test::bodyOf(seen[1].body), (Json::Value{{"kind", "mac"}}));
    EXPECT_EQ(seen[2].method + seen[2].path, "PUT/api/box/push");
    // A missing handle is sent as an explicit null; the key is not dropped.
    EXPECT_EQ(seen[2].body, R"({"handle":null})");
    EXPECT_EQ(test::bodyOf(seen[3].body), (Json::Value{{"post", "p1"}, {"kind", "contact"}}));
    EXPECT_EQ(seen[4].header("X-Pliv-Delivery"), "d1");
    EXPECT_EQ(seen[4].body, R"({"result":"rejected"})");
    EXPECT_EQ(seen[5].method + seen[5].path, "DELETE/api/box");
    EXPECT_FALSE(seen[5].has("Content-Type"));
    // The first two requests register with a bearer token. From the third on, the mailbox and its
    // key travel in their own headers, and the bearer token must not go along.
    for (std::size_t i = 2; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].header("X-Pliv-Box"), "b") << i;
        EXPECT_EQ(seen[i].header("X-Pliv-Box-Key"), "k") << i;
        EXPECT_FALSE(seen[i].has("Authorization")) << i;
    }
}

TEST_F(BoxClientTest, CheckBoxProbesWithAPosterThatCannotExist)
{
    // Only a 404 that carries the error word means false. The bare 404 and the 401 below are
    // thrown, so that they are not taken for an answer about the mailbox.
    relay.then(LoopbackRelay::answer(404, R"({"error":"not_found"})"));
    EXPECT_FALSE(test::run(box.checkBox("b", "k")));
    relay.then(LoopbackRelay::answer(204));
    EXPECT_TRUE(test::run(box.checkBox("b", "k")));
    relay.then(LoopbackRelay::answer(404));
    EXPECT_EQ(test::refusalOf(box.checkBox("b", "k")), RelayAPIError::status(404, std::nullopt));
    relay.then(LoopbackRelay::answer(401));
    EXPECT_EQ(test::refusalOf(box.checkBox("b", "k")), RelayAPIError(Case::unauthorized));
    const auto post = test::bodyOf(relay.seen()[0].body)["post"].get<std::string>();
    EXPECT_EQ(post.size(), 43u);
    EXPECT_EQ(relay.seen()[0].method, "DELETE");
}

// Builds a listing of count deliveries, at least one: the first is given as raw JSON, the rest are
// numbered from d1. Their bytes are base64 for 01 02 03 and for 04.
std::string listing(int count, const char* first)
{
    std::string items = first;
    for (int i = 1; i < count; ++i)
        items += R"(,{"id":"d)" + std::to_string(i) + R"(","seq":)" + std::to_string(i)
                 + R"(,"share":"s","from":"AQID","sealed":"BA==","age":1.5})";
    return R"({"deliveries":[)" + items + "]}";
}

TEST_F(BoxClientTest, ListingsTakeTheFirst200AndForgiveBadBytes)
{
    // 250 deliveries are offered and 200 kept. The first has odd values that must not cost the
    // whole listing.
    relay.then(LoopbackRelay::answer(
        200, listing(250, R"({"id":"d0","seq":7,"share":"s","from":"!!","sealed":"-_8","age":-3.5,"via":"link"})")));
    const auto deliveries = test::run(box.listDeliveries(-5, "b", "k"));
    // A negative position is sent as 0.
    EXPECT_EQ(relay.seen().back().header("X-Pliv-After"), "0");
    ASSERT_EQ(deliveries.size(), 200u);
    // The unreadable sender becomes empty bytes, the unpadded URL-safe text decodes to FB FF, and
    // the negative age is raised to 0.
    EXPECT_EQ(deliveries[0], (Delivery{"d0", "s", 7, {}, QByteArray("\xfb\xff", 2), 0, "link"}));
    EXPECT_EQ(deliveries[1].from, QByteArray("\x01\x02\x03"));
    EXPECT_EQ(deliveries[1].sealed, QByteArray("\x04"));
    EXPECT_EQ(deliveries[199].id, "d199");

    // Missing fields are not forgiven as bad bytes are: one incomplete delivery refuses the reply.
    relay.then(LoopbackRelay::answer(200, R"({"deliveries":[{"id":"d0"}]})"));
    EXPECT_EQ(test::refusalOf(box.listDeliveries(3, "b", "k")), RelayAPIError(Case::invalidResponse));
    EXPECT_EQ(relay.seen().back().header("X-Pliv-After"), "3");
}

TEST_F(BoxClientTest, PushHandlesAre22Base64UrlCharacters)
{
    // The refused rows are one character short, one too long, and of the right length but with a
    // plus sign, which belongs to ordinary base64 and not to the URL-safe alphabet.
    const std::pair<const char*, bool> rows[] = {
        {"AAAAAAAAAAAAAAAAAAAA-_", true},
        {"AAAAAAAAAAAAAAAAAAAAA", false},
        {"AAAAAAAAAAAAAAAAAAAAAAA", false},
        {"AAAAAAAAAAAAAAAAAAAAA+", false},
    };
    for (const auto& [handle, good] : rows) {
        relay.then(LoopbackRelay::answer(200, std::string(R"({"handle":")") + handle + R"("})"));
        if (good)
            EXPECT_EQ(test::run(box.registerPushHandle("00ab", PushEnvironment::sandbox, PushKind::alert)), handle);
        else
            EXPECT_EQ(test::refusalOf(box.registerPushHandle("00ab", PushEnvironment::sandbox, PushKind::alert)),
                      RelayAPIError(Case::invalidResponse));
    }
    EXPECT_EQ(test::bodyOf(relay.seen()[0].body),
              (Json::Value{{"token", "00ab"}, {"env", "sandbox"}, {"kind", "alert"}}));
}

TEST_F(BoxClientTest, LinkPosters)
{
    // One reply serves both calls, and the fraction in its expiry time must survive.
    relay.always(LoopbackRelay::answer(200, R"({"expires_at":3600.5})"));
    EXPECT_EQ(test::run(box.createLinkPoster("p", LinkTTL::week, "b", "k")), UnixTime{3600.5});
    EXPECT_EQ(test::run(box.renewLinkPoster("p", LinkTTL::hour, "b", "k")), UnixTime{3600.5});
    // The lifetime travels in seconds: 7 × 86400 = 604800 for a week. Renewing sends no kind.
    EXPECT_EQ(test::bodyOf(relay.seen()[0].body), (Json::Value{{"post", "p"}, {"kind", "link"}, {"ttl", 604800}}));
    EXPECT_EQ(relay.seen()[1].method, "PATCH");
    EXPECT_EQ(test::bodyOf(relay.seen()[1].body), (Json::Value{{"post", "p"}, {"ttl", 3600}}));
}

// Builds a card in which the mailbox and the poster can each be left out.
DeviceCard cardWith(std::optional<QString> box, std::optional<QString> post)
{
    return DeviceCard(Key32{}, DeviceKind::iphone, u"Telefon", UrlText::parse(u"https://relay.example"), std::move(box),
                      std::move(post));
}

TEST_F(BoxClientTest, ParcelsGoToTheCardsMailbox)
{
    relay.always(LoopbackRelay::answer(200, R"({"upload":"up","delivery":"del","expires_at":99})"));
    // Without a byte count, a token or an opening time, the matching body keys and the
    // Authorization header are left out; the whole body is compared below to show it.
    const CreatedParcel created = test::run(box.createParcel("s1", 2, cardWith("bx", "po"), QByteArray("\xfb\xff", 2),
                                                             "sealed", std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(created, (CreatedParcel{"up", "del", UnixTime{99}}));
    (void)test::run(box.createParcel("s1", 2, cardWith("bx", "po"), "f", "s", 10, "tok", UnixTime{100.2}));
    (void)test::run(box.createParcel("s1", 2, cardWith("bx", "po"), "f", "s", 10, "tok", UnixTime{100}));

    const auto seen = relay.seen();
    EXPECT_FALSE(seen[0].has("Authorization"));
    EXPECT_EQ(
        test::bodyOf(seen[0].body),
        (Json::Value{
            {"share", "s1"}, {"objects", 2}, {"box", "bx"}, {"post", "po"}, {"from", "-_8"}, {"sealed", "c2VhbGVk"}}));
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer tok");
    // The opening time is sent in whole seconds and rounded up, so 100.2 becomes 101 while an
    // exact 100 stays. Rounding down would open the parcel before the time asked for.
    EXPECT_EQ(test::bodyOf(seen[1].body)["opens_at"], 101);
    EXPECT_EQ(test::bodyOf(seen[1].body)["bytes"], 10);
    EXPECT_EQ(test::bodyOf(seen[2].body)["opens_at"], 100);

    // A card without a poster fails before anything is sent, so the request count stays at 3.
    EXPECT_THROW(test::run(box.createParcel("s1", 1, cardWith("bx", std::nullopt), "f", "s", {}, {}, {})),
                 BoxClientError);
    EXPECT_EQ(relay.count(), 3u);
}

TEST_F(BoxClientTest, ParcelStates)
{
    relay.then(LoopbackRelay::answer(200, R"({"state":"waiting"})"));
    EXPECT_EQ(test::run(box.parcelState("d", "u")), ParcelState::waiting);
    EXPECT_EQ(relay.seen().back().header("X-Pliv-Upload"), "u");
    // For this request a 410 is an ordinary answer and becomes the expired state, whereas a 404 is
    // still thrown. A state with an unknown name counts as an invalid reply.
    relay.then(LoopbackRelay::answer(410));
    EXPECT_EQ(test::run(box.parcelState("d", "u")), ParcelState::expired);
    relay.then(LoopbackRelay::answer(404, R"({"error":"not_found"})"));
    EXPECT_EQ(test::refusalOf(box.parcelState("d", "u")), RelayAPIError(Case::notFound));
    relay.then(LoopbackRelay::answer(200, R"({"state":"lost"})"));
    EXPECT_EQ(test::refusalOf(box.parcelState("d", "u")), RelayAPIError(Case::invalidResponse));

    test::run(box.reportOpens("s", "u", std::nullopt));
    // No opening time is reported as an explicit null.
    EXPECT_EQ(relay.seen().back().body, R"({"at":null})");
    relay.then(
        LoopbackRelay::answer(200, R"({"state":"uploading","expires_at":1,"ttl":5,"objects":[{"received":3}]})"));
    const ShareStatus status = test::run(box.shareStatus("s"));
    // A lifetime of 5 matches no known one and is dropped without refusing the reply. The object
    // without a size is kept in the same way, with its 3 received bytes.
    EXPECT_EQ(status.ttl, std::nullopt);
    EXPECT_EQ(status.objects, (std::vector<ShareStatus::Object>{{std::nullopt, 3}}));
    EXPECT_FALSE(relay.seen().back().has("X-Pliv-Upload"));
}

// ---- Object download ----

std::string pattern(std::size_t size)
{
    // The bytes repeat only every 256 places, and 1000 is no multiple of 256. A piece written at
    // the wrong offset therefore shows up when the files are compared.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

// A file that cannot be opened reads as empty, so tests that expect no file ask the file system
// instead.
QByteArray readFile(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sends `from`..`cut` of the object with the whole length announced, then drops the connection.
LoopbackRelay::Reply cutAt(const std::string& object, std::size_t cut)
{
    // The object is captured by value because the reply runs later, when the caller's string may
    // be gone.
    return [=](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(object.size(), "application/octet-stream",
                                      [=](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          if (cut > 0)
                                              sink.write(object.data(), cut);
                                          // Returning false cancels the response, so the client
                                          // receives fewer bytes than the announced length.
                                          return false;
                                      });
    };
}

// The range text is passed separately from the bytes sent, so a test can make the two disagree.
LoopbackRelay::Reply partial(const std::string& object, std::size_t from, const std::string& range, std::size_t length)
{
    return [=](const httplib::Request&, httplib::Response& response) {
        response.status = 206;
        response.set_header("Content-Range", range);
        response.set_content(object.substr(from, length), "application/octet-stream");
    };
}

// What a running download leaves for the test to read. It is reset between runs that share one
// fixture.
struct Download {
    bool finished = false;
    std::exception_ptr error;
    std::vector<std::int64_t> reports;

    [[nodiscard]] std::string failure() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const std::exception& thrown) {
            return thrown.what();
        }
        return {};
    }
};

struct DownloadTest : BoxClientTest {
    fs::path folder = test::freshFolder();
    fs::path target = folder / "object.enc";
    Scope scope{[](const std::exception_ptr&) {}};
    Download download;

    void start(std::int64_t expected) { start(expected, box); }
    void start(std::int64_t expected, BoxClient& client)
    {
        // The lambda captures nothing and takes what it needs as parameters. Parameters live in
        // the coroutine's frame, while captures would be lost with the temporary lambda when this
        // statement ends. The client and the state are references, so both must outlive the task.
        scope.spawn([](BoxClient& client, std::int64_t size, fs::path to, Download& state) -> Task<void> {
            try {
                co_await client.downloadObject("s1", 2, size, to,
                                               [&state](std::int64_t bytes) { state.reports.push_back(bytes); });
            } catch (...) {
                state.error = std::current_exception();
            }
            // Set last on both paths, so that whoever waits for it finds the error and the reports
            // complete.
            state.finished = true;
        }(client, expected, target, download));
    }
    // Lets the download's next pause pass once it has begun.
    void passPause(Duration pause)
    {
        // The clock may move only after the pause has been registered, or the advance would be
        // spent before it. Waiting for the end as well lets a download that stopped too early fail
        // at once with its reason.
        ASSERT_TRUE(test::waitFor([&] { return clock.pending() > 0 || download.finished; }));
        ASSERT_FALSE(download.finished) << download.failure();
        clock.advance(pause);
    }
    void finish()
    {
        ASSERT_TRUE(test::waitFor([&] { return download.finished; }));
    }
};

TEST_F(DownloadTest, ACutDownloadResumesWhereItStopped)
{
    const std::string object = pattern(5000);
    // The first reply breaks off after 1000 of 5000 bytes; the second delivers the remaining 4000.
    relay.then(cutAt(object, 1000));
    relay.then(partial(object, 1000, "bytes 1000-4999/5000", 4000));
    start(5000);
    passPause(1s);
    finish();
    ASSERT_FALSE(download.error) << download.failure();
    EXPECT_EQ(readFile(target), QByteArray::fromStdString(object));
    // Finds the first report that is not above the one before it. Reaching the end means that
    // progress rose strictly.
    EXPECT_EQ(std::ranges::adjacent_find(download.reports, std::greater_equal<>{}), download.reports.end());
    EXPECT_EQ(download.reports.back(), 5000);
    const auto seen = relay.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].has("Range"));
    // The resume asks from the first missing byte to the end of the object.
    EXPECT_EQ(seen[1].header("Range"), "bytes=1000-");
    EXPECT_EQ(seen[1].header("X-Pliv-Share"), "s1");
    EXPECT_EQ(seen[1].header("X-Pliv-Object"), "2");
    // Offsets are counted in bytes of the stored object, so a compressed reply would not match
    // them.
    EXPECT_EQ(seen[1].header("Accept-Encoding"), "identity");
}

TEST_F(DownloadTest, AResumeAnsweredWithTheWholeObjectStartsAgain)
{
    const std::string object = pattern(5000);
    relay.then(cutAt(object, 1000));
    // A 200 answers the range request with the object from its first byte. Appending it to the
    // 1000 bytes already held would give 6000, so writing has to begin again.
    relay.then(LoopbackRelay::answer(200, object, "application/octet-stream"));
    start(5000);
    passPause(1s);
    finish();
    ASSERT_FALSE(download.error) << download.failure();
    EXPECT_EQ(readFile(target), QByteArray::fromStdString(object));
    // The first bytes arrive twice, yet no report may repeat or fall back.
    EXPECT_EQ(std::ranges::adjacent_find(download.reports, std::greater_equal<>{}), download.reports.end());
}

TEST_F(DownloadTest, RangesThatDoNotFitFailAndLeaveNoFile)
{
    const std::string object = pattern(5000);
    // The three replies differ in what is wrong: the total is not stated, the body has 3999 bytes
    // where the range names 4000, and the range begins at 0 although byte 1000 was asked for.
    const std::pair<const char*, LoopbackRelay::Reply> rows[] = {
        {"total unknown", partial(object, 1000, "bytes 1000-4999/*", 4000)},
        {"one byte short", partial(object, 1000, "bytes 1000-4999/5000", 3999)},
        {"another range", partial(object, 0, "bytes 0-4999/5000", 5000)},
    };
    for (const auto& [name, reply] : rows) {
        // The rows share one fixture, so the finished flag and the error of the row before must be
        // cleared first.
        download = {};
        relay.then(cutAt(object, 1000));
        relay.then(reply);
        start(5000);
        passPause(1s);
        finish();
        try {
            std::rethrow_exception(download.error);
        } catch (const RelayAPIError& error) {
            EXPECT_EQ(error, RelayAPIError(Case::invalidResponse)) << name;
        } catch (...) {
            ADD_FAILURE() << name << ": another failure";
        }
        EXPECT_FALSE(fs::exists(target)) << name;
    }
}

TEST_F(DownloadTest, GivesUpAfterSevenAttemptsWithoutProgress)
{
    relay.always(cutAt(pattern(100), 0));
    start(100);
    // There is one attempt at the start and one after each pause, so seven requests go with six
    // pauses.
    for (const Duration pause : BoxClient::resumePauses)
        passPause(pause);
    finish();
    EXPECT_EQ(relay.count(), 7u);
    // With no byte ever received, the last failure is the broken connection itself and not a
    // refusal by the relay.
    EXPECT_THROW(std::rethrow_exception(download.error), HttpError);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(DownloadTest, NothingExpectedStillNeedsAReply)
{
    // Nothing is expected to listen on this port, so connecting fails. A size of 0 must not let
    // the download succeed without a reply.
    BoxClient nowhere{*UrlText::parse(u"https://127.0.0.1:1"), relay.http(), clock};
    start(0, nowhere);
    for (const Duration pause : BoxClient::resumePauses)
        passPause(pause);
    finish();
    EXPECT_TRUE(download.error);
    EXPECT_FALSE(fs::exists(target));

    download = {};
    // With a real but empty reply the same size succeeds and leaves an empty file.
    relay.always(LoopbackRelay::answer(200, "", "application/octet-stream"));
    start(0);
    finish();
    EXPECT_FALSE(download.error);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(DownloadTest, OnlyGatewayFailuresAreRetried)
{
    // A gateway's refusal is known by its status however long its page is.
    const std::string page(300'000, 'x');
    // The 503 and the 502 are both retried, after pauses of 1 s and then 2 s.
    relay.then(LoopbackRelay::answer(503));
    relay.then(LoopbackRelay::answer(502, page, "text/html"));
    relay.then(LoopbackRelay::answer(200, "abc", "application/octet-stream"));
    start(3);
    passPause(1s);
    passPause(2s);
    finish();
    EXPECT_FALSE(download.error) << download.failure();

    // These end the download at the first reply. A 500 is final although it is a server failure
    // too, and four bytes where three were expected make the reply invalid.
    const std::pair<LoopbackRelay::Reply, RelayAPIError> finals[] = {
        {LoopbackRelay::answer(500), RelayAPIError::server(500)},
        {LoopbackRelay::answer(500, page, "text/html"), RelayAPIError::server(500)},
        {LoopbackRelay::answer(404, R"({"error":"not_found"})"), RelayAPIError(Case::notFound)},
        {LoopbackRelay::answer(200, "abcd", "application/octet-stream"), RelayAPIError(Case::invalidResponse)},
    };
    for (const auto& [reply, expected] : finals) {
        download = {};
        relay.then(reply);
        start(3);
        // The clock is not moved here. A download that wrongly retried would stay in its pause,
        // and the wait would fail.
        finish();
        try {
            std::rethrow_exception(download.error);
        } catch (const RelayAPIError& error) {
            EXPECT_EQ(error, expected);
        } catch (...) {
            ADD_FAILURE() << "another failure";
        }
        EXPECT_FALSE(fs::exists(target));
    }
}

TEST_F(DownloadTest, StoppingDuringAPauseLeavesNoFile)
{
    relay.then(cutAt(pattern(5000), 1000));
    start(5000);
    // Cancelling has to hit the pause, so the test waits until the clock holds a pending one.
    ASSERT_TRUE(test::waitFor([&] { return clock.pending() > 0; }));
    // The partial file stays on disk during the pause, ready to be resumed.
    EXPECT_TRUE(fs::exists(target));
    scope.cancel();
    // There is no wait before this check: the file must be gone by the time cancel returns.
    EXPECT_FALSE(fs::exists(target));
}

} // namespace
} // namespace plivok
