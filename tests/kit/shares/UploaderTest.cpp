#include "kit/shares/ShareUploader.h"

#include "base/PrivateFile.h"
#include "kit/relay/RelayClient.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "tests/kit/shares/ShareTesting.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/Wait.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;
using test::readAll;
using test::writeFile;

QByteArray noise(qsizetype size)
{
    std::mt19937 random(7);
    QByteArray bytes(size, 0);
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

HttpResponse reply(int status, const Json::Value& body = Json::Value::object())
{
    return HttpResponse{status, {}, Json::dump(body), {}};
}

TEST(UploadStep, FollowsWhatTheRelayHolds)
{
    using K = UploadStep::Kind;
    const std::tuple<std::int64_t, std::optional<std::int64_t>, UploadStep> cases[] = {
        {10, 0, {K::upload, 0}},
        {10, 4, {K::upload, 4}},
        {10, 10, {K::done, 0}},
        {10, 11, {K::restart, 0}},
        {10, -1, {K::restart, 0}},
        {0, 0, {K::upload, 0}},
        {10, std::nullopt, {K::upload, 0}},
    };
    for (const auto& [size, received, step] : cases)
        EXPECT_EQ(UploadStep::plan(size, received), step) << size << " " << received.value_or(-99);
}

TEST(ShareUploader, ReadsFractionsAndDeadlines)
{
    const auto job = [](std::int64_t size, std::int64_t sent, bool done) {
        return UploadJob{u"s"_s, 0, u"f"_s, size, sent, done, std::nullopt, 0, std::nullopt};
    };
    EXPECT_EQ(ShareUploader::fraction(std::vector{job(100, 0, true), job(100, 50, false)}), 0.75);
    EXPECT_EQ(ShareUploader::fraction(std::vector{job(100, 100, false), job(100, 100, false)}), 0.99);
    EXPECT_EQ(ShareUploader::fraction(std::vector{job(100, 0, true), job(100, 0, true)}), 1.0);
    EXPECT_EQ(ShareUploader::fraction(std::vector{job(0, 0, false)}), std::nullopt);
    EXPECT_EQ(ShareUploader::deadline(R"({"expires_at": 1.5})")->seconds, 1.5);
    for (const char* body : {R"({"expires_at": 0})", R"({"expires_at": "9"})", "not json", R"({"expires_at": -3})"})
        EXPECT_FALSE(ShareUploader::deadline(body)) << body;
}

TEST(ShareUploader, WithoutAContainerNothingIsQueued)
{
    ManualClock clock;
    test::ScriptedHttp http;
    ShareUploader uploader{std::nullopt, http, clock};
    std::vector<QString> failures;
    uploader.onFailure = [&](const QString&, const QString& code) { failures.push_back(code); };
    uploader.enqueue(u"s"_s, {UploadItem{0, "/nowhere", 1}}, {*UrlText::parse(u"https://relay.example"_s), u"t"_s});
    EXPECT_EQ(failures, std::vector{u"no_container"_s});
    EXPECT_FALSE(uploader.hasJobs(u"s"_s));
    EXPECT_TRUE(http.requests.empty());
}

TEST(ShareUploader, KilledMidUploadARelaunchResumesAtTheRelaysOffset)
{
    test::InProcessRelay relay;
    SystemClock clock;
    CurlHttpClient curl{clock};
    const RelayAccount account = relay.account();
    RelayClient client{account, curl};
    const CreatedShare share = test::run(client.createShare(1, ShareTTL::hour));
    const fs::path container = test::freshFolder("container");
    MemorySecretStore secrets;
    RelayStore store{container, secrets};
    store.saveAccount(account);
    const QByteArray bytes = noise(3'000'000);
    const fs::path object = writeFile(container / "shares" / share.id.toStdString() / "obj-0.enc", bytes);

    relay.relay.faults().slowBody("/api/object", std::chrono::milliseconds{5});
    {
        ShareUploader first{container, curl, clock};
        first.enqueue(share.id, {UploadItem{0, object, bytes.size()}}, account);
        ASSERT_TRUE(
            test::waitFor([&] { return relay.relay.received(share.id.toStdString(), 0).value_or(0) > 100'000; }));
    } // the process ends here, its upload with it

    test::RecordingHttp http{curl};
    ShareUploader second{container, http, clock};
    double progress = 0;
    second.onProgress = [&](const QString&, double fraction) { progress = fraction; };
    test::run(second.restore(store));
    ASSERT_TRUE(test::waitFor([&] { return progress == 1.0; }, std::chrono::seconds{60}));
    EXPECT_EQ(readAll(relay.relay.objectFile(share.id.toStdString(), 0)), bytes);

    const auto put = std::ranges::find_if(http.requests, [](const HttpRequest& r) { return r.method == "PUT"; });
    ASSERT_NE(put, http.requests.end());
    EXPECT_GT(test::headerOf(*put, "X-Pliv-Offset").toLongLong(), 100'000);
    // Nothing is left beside the uploaded object: neither it nor any partial copy.
    EXPECT_TRUE(fs::is_empty(object.parent_path()));
    EXPECT_TRUE(second.job(share.id, 0)->done);
}

struct ScriptedHarness {
    ManualClock clock;
    test::ScriptedHttp http;
    fs::path container = test::freshFolder("container");
    ShareUploader uploader{container, http, clock};
    RelayAccount account{*UrlText::parse(u"https://relay.example"_s), u"token-token-token-1"_s};
    std::vector<QString> failures;
    int puts = 0;

    ScriptedHarness()
    {
        uploader.onFailure = [this](const QString&, const QString& code) { failures.push_back(code); };
    }
    void enqueue(std::int64_t size)
    {
        const fs::path file = writeFile(container / "shares" / "s" / "obj-1.enc", QByteArray(size, 'x'));
        uploader.enqueue(u"s"_s, {UploadItem{1, file, size}}, account);
    }
    void waitOut(int rounds)
    {
        for (int i = 0; i < rounds; ++i)
            clock.advance(std::chrono::seconds{60});
    }
};

TEST(ShareUploader, TheTwentyFirstRetryFailsAndRetryRevivesTheJob)
{
    ScriptedHarness h;
    bool relayWorks = false;
    h.http.answer = [&](const HttpRequest& request) {
        if (request.method == "GET")
            return reply(
                200,
                {{"state", "uploading"}, {"objects", {{{"received", 0}}, {{"received", 4}}}}, {"expires_at", 2e9}});
        ++h.puts;
        return relayWorks ? reply(200, {{"expires_at", 2e9}}) : reply(503);
    };
    h.enqueue(10);
    std::vector<std::int64_t> pauses;
    for (int n = 1; n <= 20; ++n) {
        const std::size_t waiting = h.clock.pending();
        ASSERT_EQ(waiting, 1u) << n;
        const int before = h.puts;
        std::int64_t waited = 0;
        while (h.puts == before) {
            h.clock.advance(std::chrono::seconds{1});
            ++waited;
        }
        pauses.push_back(waited);
    }
    EXPECT_EQ(pauses.front(), 3);
    EXPECT_EQ(pauses[18], 57);
    EXPECT_EQ(pauses.back(), 60);
    EXPECT_EQ(h.puts, 21);
    EXPECT_EQ(h.failures, std::vector{u"network"_s});
    EXPECT_EQ(h.uploader.job(u"s"_s, 1)->failure, u"network"_s);

    relayWorks = true;
    h.uploader.retry(u"s"_s);
    ASSERT_TRUE(test::waitFor([&] { return h.uploader.job(u"s"_s, 1)->done; }));
    const HttpRequest& last = h.http.requests.back();
    EXPECT_EQ(test::headerOf(last, "X-Pliv-Offset"), "4");
}

TEST(ShareUploader, BytesTheRelayKeepsLosingDoNotKeepAnUploadGoing)
{
    ScriptedHarness h;
    h.http.answer = [&](const HttpRequest& request) {
        ++h.puts;
        if (request.progress)
            request.progress(10, 0); // every byte leaves, and none is kept
        return h.puts % 2 ? reply(503) : reply(409, {{"error", "offset_mismatch"}, {"received", 0}});
    };
    h.enqueue(10);
    h.waitOut(30);
    EXPECT_EQ(h.failures, std::vector{u"network"_s});
    EXPECT_LE(h.puts, 22);
}

TEST(ShareUploader, AnUnreadableJobsFileIsSetAsideAndTheNewOneIsOwnerOnly)
{
    ScriptedHarness h;
    const fs::path jobs = h.container / "uploads.json";
    const QByteArray old = R"([{"share":"p","object":0,"file":"f","size":1,"sent":0,"done":false}])";
    writeFile(jobs, old);
    h.http.answer = [](const HttpRequest&) { return reply(200); };
    h.enqueue(10);

    const auto saved = Json::parse(*PrivateFile::read(jobs));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["share"], "s");
    EXPECT_FALSE(saved[0].contains("failure"));
    EXPECT_EQ((fs::status(jobs).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(h.container))
        if (entry.path().filename().string().starts_with("uploads.json.broken-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), old);
}

TEST(ShareUploader, AJobWithANegativeNumberStartsOverInsteadOfReadingOutOfRange)
{
    ScriptedHarness h;
    writeFile(h.container / "shares" / "s" / "obj.enc", "abc");
    writeFile(h.container / "uploads.json",
              R"([{"share":"s","object":-1,"file":"shares/s/obj.enc","size":3,"sent":0,"done":false,"attempts":0,)"
              R"("parcel":{"server":"https://relay.example","secret":"upload-secret"}}])");
    h.http.answer = [](const HttpRequest& request) {
        if (request.method == "GET")
            return reply(200, {{"state", "uploading"}, {"objects", {{{"received", 2}}}}, {"expires_at", 2e9}});
        return reply(200);
    };
    MemorySecretStore secrets;
    RelayStore store{h.container, secrets};
    test::run(h.uploader.restore(store));
    ASSERT_EQ(h.http.requests.size(), 2u);
    EXPECT_EQ(test::headerOf(h.http.requests[1], "X-Pliv-Offset"), "0");
    EXPECT_EQ(test::headerOf(h.http.requests[1], "X-Pliv-Upload"), "upload-secret");
    EXPECT_TRUE(test::headerOf(h.http.requests[1], "Authorization").isEmpty());
    EXPECT_TRUE(h.uploader.job(u"s"_s, -1)->done);
}

} // namespace
} // namespace plivok
