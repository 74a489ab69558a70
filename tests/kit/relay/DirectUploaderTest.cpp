/*
 * Drives the uploader against a scripted HTTP relay and a hand-moved clock, covering resumption,
 * refusals, unreadable files, joined runs, giving up and cancelling. A test stages files, scripts
 * replies, enqueues under the share id "s1" and waits for the run to end, then compares the
 * requests the relay saw with the progress and failures reported. Retry pauses pass when the test
 * advances the clock, so a run that ends without an advance did not wait.
 */
#include "kit/relay/DirectUploader.h"
#include "kit/relay/RelayRequest.h"

#include "tests/kit/relay/LoopbackRelay.h"
#include "tests/support/HeldToModes.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using test::LoopbackRelay;
using namespace std::chrono_literals;

// The relay and clock are declared before the uploader because its constructor takes both, and
// they are destroyed after it for the same reason.
struct DirectUploaderTest : ::testing::Test {
    LoopbackRelay relay;
    ManualClock clock;
    DirectUploader uploader{relay.http(), clock};
    fs::path folder = test::freshFolder();
    std::vector<double> progress;
    std::vector<QString> failures;

    DirectUploaderTest()
    {
        uploader.onProgress = [this](const QString&, double fraction) { progress.push_back(fraction); };
        uploader.onFailure = [this](const QString&, const QString& reason) { failures.push_back(reason); };
    }
    // The path depends on the number alone, so staging the same number again overwrites the
    // earlier file. The temporary stream closes at the end of its statement, so the bytes are on
    // disk before the item is returned.
    UploadItem object(std::int64_t number, const std::string& bytes)
    {
        const fs::path file = folder / ("obj-" + std::to_string(number) + ".enc");
        std::ofstream(file, std::ios::binary) << bytes;
        return {number, file, std::int64_t(bytes.size())};
    }
    // Waits for the uploader to be pausing before moving the clock, since an advance made earlier
    // would not count towards that pause. A failed ASSERT here leaves this helper, not the calling
    // test.
    void passPause(Duration pause)
    {
        ASSERT_TRUE(test::waitFor([&] { return clock.pending() > 0; }));
        clock.advance(pause);
    }
    // Tests that enqueue "s1" repeatedly call this between rounds, because items given to a share
    // still uploading join its run instead of starting a new one.
    void finish()
    {
        ASSERT_TRUE(test::waitFor([&] { return !uploader.uploading("s1"); }));
    }
};

// The upload meets a 503, pauses 3 seconds, asks for the share's status and sends the rest. The
// status lists objects by number, so object 1 is the second entry: 1000 of 5000 bytes held,
// leaving a body of 4000.
TEST_F(DirectUploaderTest, ACutUploadResumesAtWhatTheRelayHolds)
{
    const std::string bytes(5000, 'z');
    const UploadItem item = object(1, bytes);
    relay.then(LoopbackRelay::answer(503));
    relay.then(LoopbackRelay::answer(
        200, R"({"state":"uploading","expires_at":1,"objects":[{"received":0},{"received":1000}]})"));
    relay.then(LoopbackRelay::answer(200));
    uploader.enqueue("s1", {item}, relay.server(), UploadAuth::upload("up"));
    passPause(3s);
    finish();

    const auto seen = relay.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method + seen[0].path, "PUT/api/object");
    EXPECT_EQ(seen[0].header("X-Pliv-Offset"), "0");
    EXPECT_EQ(seen[0].header("X-Pliv-Upload"), "up");
    EXPECT_TRUE(seen[0].body == bytes);
    EXPECT_EQ(seen[1].method + seen[1].path, "GET/api/share");
    EXPECT_EQ(seen[2].header("X-Pliv-Offset"), "1000");
    EXPECT_EQ(seen[2].header("X-Pliv-Size"), "5000");
    EXPECT_EQ(seen[2].header("Content-Length"), "4000");
    EXPECT_TRUE(seen[2].body == bytes.substr(1000));
    EXPECT_FALSE(fs::exists(item.file));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    // Full progress is reported once for the run, not once per request.
    EXPECT_EQ(std::ranges::count(progress, 1.0), 1);
    EXPECT_TRUE(failures.empty());
}

// The relay's count of 100 equals the object's size, so nothing is left to send: the object is
// done after the one refused request, with no pause and no status check.
TEST_F(DirectUploaderTest, AnOffsetMismatchResumesAtOnce)
{
    // The count is a JSON number, whichever way the relay writes it.
    for (const char* reply :
         {R"({"error":"offset_mismatch","received":100})", R"({"error":"offset_mismatch","received":100.0})"}) {
        const std::size_t before = relay.count();
        const UploadItem item = object(0, std::string(100, 'a'));
        relay.then(LoopbackRelay::answer(409, reply));
        uploader.enqueue("s1", {item}, relay.server(), UploadAuth::token("t"));
        finish();
        EXPECT_EQ(relay.count(), before + 1) << reply;
        EXPECT_EQ(relay.seen().back().header("Authorization"), "Bearer t");
        EXPECT_FALSE(fs::exists(item.file)) << reply;
        EXPECT_EQ(progress.back(), 1.0);
    }
}

// The parcel sender queues an object only once it is written whole, so one found shorter than its size
// was cut by something else afterwards: it can never arrive whole, however often it is sent.
TEST_F(DirectUploaderTest, AStagedObjectCutShortFailsOnceAsItsFile)
{
    struct Case {
        const char* what;
        std::vector<LoopbackRelay::Reply> replies;
    };
    const Case cases[] = {
        {"cut before its first request", {}},
        {"cut while the relay held part of it",
         {LoopbackRelay::answer(409, R"({"error":"offset_mismatch","received":1000})")}},
    };
    for (const Case& c : cases) {
        failures.clear();
        progress.clear();
        const UploadItem item = object(1, std::string(5000, 'q'));
        // The item still states 5000 bytes while the file now holds 3000.
        fs::resize_file(item.file, 3000);
        const std::size_t before = relay.count();
        for (const auto& reply : c.replies)
            relay.then(reply);
        relay.always(LoopbackRelay::answer(
            200, R"({"state":"uploading","expires_at":1,"objects":[{"received":0},{"received":0}]})"));
        uploader.enqueue("s1", {item}, relay.server(), UploadAuth::upload("up"));
        // Stops on either outcome, so an uploader that pauses to retry fails the checks below at
        // once instead of running out the wait.
        ASSERT_TRUE(test::waitFor([&] { return clock.pending() > 0 || !uploader.uploading("s1"); })) << c.what;
        EXPECT_EQ(failures, std::vector<QString>{"file"}) << c.what;
        EXPECT_EQ(clock.pending(), 0u) << c.what << ": nothing waits to send it again";
        // An upper bound, since a cut noticed before the first request uses no scripted reply.
        EXPECT_LE(relay.count(), before + c.replies.size()) << c.what << ": no cut body goes out";
        EXPECT_TRUE(fs::exists(item.file)) << c.what;
        EXPECT_EQ(std::ranges::count(progress, 1.0), 0) << c.what;
    }
}

TEST_F(DirectUploaderTest, ASuccessWithALongBodyIsASuccess)
{
    const UploadItem item = object(1, "abc");
    // The body ends three bytes over the reply cap, so the status alone has to settle the outcome.
    relay.then(LoopbackRelay::answer(200, std::string(RelayRequest::replyCap + 1, ' ') + "{}"));
    uploader.enqueue("s1", {item}, relay.server(), UploadAuth::upload("up"));
    finish();
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(relay.seen().size(), 1u) << "an object the relay took whole is not sent again";
    EXPECT_FALSE(fs::exists(item.file));
}

TEST_F(DirectUploaderTest, RefusalsEndTheRunWithTheirReason)
{
    // Unlike a 503, these statuses are final. No round advances the clock, so a retry would leave
    // the run waiting and finish() would fail. The staged file stays in place.
    const std::pair<int, const char*> rows[] = {{400, "bad_request"}, {401, "unauthorized"}, {404, "not_found"},
                                                {410, "gone"},        {413, "too_large"},    {507, "quota"}};
    for (const auto& [status, reason] : rows) {
        failures.clear();
        const UploadItem item = object(1, "abc");
        relay.then(LoopbackRelay::answer(status));
        uploader.enqueue("s1", {item}, relay.server(), UploadAuth::upload("up"));
        finish();
        EXPECT_EQ(failures, std::vector<QString>{reason}) << status;
        EXPECT_TRUE(fs::exists(item.file)) << status;
    }
    // What cannot be read as a file, a pipe put in its place included, fails as a file and waits for nothing.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    for (const fs::path& file : {folder / "missing", folder / "pipe"}) {
        failures.clear();
        uploader.enqueue("s1", {{1, file, 3}}, relay.server(), UploadAuth::upload("up"));
        finish();
        EXPECT_EQ(failures, std::vector<QString>{"file"}) << file;
    }
}

TEST_F(DirectUploaderTest, AFileThatMayNotBeReadFailsAsAFileAtOnce)
{
    // Root can read a file whatever its mode, so the check means something only in a process that
    // modes bind.
    if (test::rerunHeldToModes())
        return;
    const UploadItem item = object(1, "abc");
    fs::permissions(item.file, fs::perms::none);
    uploader.enqueue("s1", {item}, relay.server(), UploadAuth::upload("up"));
    finish();
    EXPECT_EQ(failures, std::vector<QString>{"file"});
    EXPECT_EQ(clock.pending(), 0u) << "nothing waits to try the file again";
    EXPECT_TRUE(fs::exists(item.file));
}

// The 503 holds the first run in a pause that only the test can end, so the second enqueue surely
// meets a running share. Its repeat of object 1 is not queued twice, its object 2 is added, and
// its server and authorization are ignored. Object 1 therefore appears twice, for the failed try
// and the retry.
TEST_F(DirectUploaderTest, ObjectsOfARunningShareJoinItsRun)
{
    relay.then(LoopbackRelay::answer(503));
    relay.always(LoopbackRelay::answer(200, R"({"state":"uploading","expires_at":1,"objects":[]})"));
    uploader.enqueue("s1", {object(1, "one")}, relay.server(), UploadAuth::upload("first"));
    uploader.enqueue("s1", {object(1, "one"), object(2, "two")}, *UrlText::parse(u"https://127.0.0.1:1"),
                     UploadAuth::upload("second"));
    passPause(3s);
    finish();
    const auto seen = relay.seen();
    std::vector<std::string> objects;
    for (const auto& request : seen)
        if (request.path == "/api/object") {
            objects.push_back(request.header("X-Pliv-Object"));
            EXPECT_EQ(request.header("X-Pliv-Upload"), "first");
        }
    EXPECT_EQ(objects, (std::vector<std::string>{"1", "1", "2"}));
}

TEST_F(DirectUploaderTest, EmptyRunsReportDoneOnce)
{
    uploader.enqueue("s1", {}, relay.server(), UploadAuth::upload("up"));
    // Checked without waiting: with no items, completion is reported before enqueue returns.
    EXPECT_EQ(progress, std::vector<double>{1.0});
    uploader.enqueue("s1", {object(1, "")}, relay.server(), UploadAuth::upload("up"));
    finish();
    EXPECT_EQ(progress, (std::vector<double>{1.0, 1.0}));
}

TEST_F(DirectUploaderTest, GivesUpAfterTwentyRetriesWithoutProgress)
{
    relay.always(LoopbackRelay::answer(503));
    uploader.enqueue("s1", {object(1, "abc")}, relay.server(), UploadAuth::upload("up"));
    // The pause grows by 3 seconds a retry, from 3 up to 60 at the twentieth, where the cap is
    // just met.
    for (int attempt = 1; attempt <= 20; ++attempt)
        passPause(std::chrono::seconds{std::min(3 * attempt, 60)});
    finish();
    EXPECT_EQ(failures, std::vector<QString>{"network"});
    // The status checks get a 503 too, yet each is still followed by an upload and uses up no
    // retry of its own: 1 + 20 * 2 = 41.
    EXPECT_EQ(relay.count(), 41u); // 21 uploads and 20 status checks
}

TEST_F(DirectUploaderTest, CancellingDuringAPauseReportsNothing)
{
    relay.always(LoopbackRelay::answer(503));
    uploader.enqueue("s1", {object(1, "abc")}, relay.server(), UploadAuth::upload("up"));
    ASSERT_TRUE(test::waitFor([&] { return clock.pending() > 0; }));
    uploader.cancel("s1");
    EXPECT_FALSE(uploader.uploading("s1"));
    // Well past the 3-second first pause, so a retry that outlived the cancel would come due here.
    clock.advance(10s);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(std::ranges::count(progress, 1.0), 0);
    EXPECT_EQ(relay.count(), 1u);
}

} // namespace
} // namespace plivok
