/*
 * Drives the share uploader through its whole life: queueing, sending, pausing, failing, resuming
 * after a relaunch, and cancelling. One test uses an in-process relay over real HTTP; the others
 * mostly script the replies and move a manual clock by hand, so pauses take no real time. Jobs
 * pass from one run to the next through "uploads.json" in the container, which the tests both
 * write beforehand and read back. Restoring needs the jobs file, and for web shares the stored
 * account, in place before it is called. The checks look at requests sent, callbacks made, the
 * saved jobs and the files left on disk.
 */
#include "kit/shares/ShareUploader.h"

#include "base/Log.h"
#include "base/PrivateFile.h"
#include "kit/relay/RelayClient.h"
#include "kit/shares/PreparedMarker.h"
#include "platform/CurlHttpClient.h"
#include "platform/HttpError.h"
#include "platform/MemorySecretStore.h"
#include "tests/kit/shares/ShareTesting.h"
#include "tests/support/HeldToModes.h"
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

// The fixed seed gives the same bytes on every run. Varied content matters: after a resume at the
// wrong offset, a file of one repeated byte could still compare equal.
QByteArray noise(qsizetype size)
{
    std::mt19937 random(7);
    QByteArray bytes(size, 0);
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

// The default body is an empty object, so a plain reply(200) accepts an upload without naming a
// deadline.
HttpResponse reply(int status, const Json::Value& body = Json::Value::object())
{
    return HttpResponse{status, {}, Json::dump(body), {}};
}

TEST(UploadStep, FollowsWhatTheRelayHolds)
{
    using K = UploadStep::Kind;
    // For size 10, a held count from 0 to 9 continues from there, 10 is complete, and 11 or -1
    // cannot belong to this object, so it starts over. An empty object is still uploaded at 0 of
    // 0, since otherwise the relay would not be sent it at all. An unknown count means starting
    // from 0.
    const std::tuple<std::int64_t, std::optional<std::int64_t>, UploadStep> cases[] = {
        {10, 0, {K::upload, 0}},
        {10, 4, {K::upload, 4}},
        {10, 10, {K::done, 0}},
        {10, 11, {K::restart, 0}},
        {10, -1, {K::restart, 0}},
        {0, 0, {K::upload, 0}},
        {10, std::nullopt, {K::upload, 0}},
    };
    // The -99 only stands for "no count" in the failure message.
    for (const auto& [size, received, step] : cases)
        EXPECT_EQ(UploadStep::plan(size, received), step) << size << " " << received.value_or(-99);
}

TEST(ShareUploader, ReadsFractionsAndDeadlines)
{
    const auto job = [](std::int64_t size, std::int64_t sent, bool done) {
        return UploadJob{u"s"_s, 0, u"f"_s, size, sent, done, std::nullopt, 0, std::nullopt};
    };
    // A finished job counts with its full size whatever its sent count says: (100 + 50) / 200 =
    // 0.75.
    EXPECT_EQ(ShareUploader::fraction(std::vector{job(100, 0, true), job(100, 50, false)}), 0.75);
    // With all bytes sent but no job done, 200 / 200 is held down to 0.99, so 1.0 can be read as
    // "complete".
    EXPECT_EQ(ShareUploader::fraction(std::vector{job(100, 100, false), job(100, 100, false)}), 0.99);
    EXPECT_EQ(ShareUploader::fraction(std::vector{job(100, 0, true), job(100, 0, true)}), 1.0);
    // A total size of zero has no fraction, which avoids dividing by it.
    EXPECT_EQ(ShareUploader::fraction(std::vector{job(0, 0, false)}), std::nullopt);
    EXPECT_EQ(ShareUploader::deadline(R"({"expires_at": 1.5})")->seconds, 1.5);
    // A deadline has to be a positive JSON number; zero, text, a negative number and a body that
    // does not parse all give none.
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
    // The refusal is reported from within this call, so the checks below need no clock step.
    uploader.enqueue(u"s"_s, {UploadItem{0, "/nowhere", 1}}, {*UrlText::parse(u"https://relay.example"_s), u"t"_s});
    EXPECT_EQ(failures, std::vector{u"no_container"_s});
    EXPECT_FALSE(uploader.hasJobs(u"s"_s));
    EXPECT_TRUE(http.requests.empty());
}

TEST(ShareUploader, KilledMidUploadARelaunchResumesAtTheRelaysOffset)
{
    test::InProcessRelay relay;
    SystemClock wall;
    CurlHttpClient curl{wall};
    // The uploaders' own pauses pass only when the test moves this clock, which it never does: the
    // relaunch has to resume at once, with nothing to wait for.
    ManualClock clock;
    const RelayAccount account = relay.account();
    RelayClient client{account, curl};
    const CreatedShare share = test::run(client.createShare(1, ShareTTL::hour));
    const fs::path container = test::freshFolder("container");
    MemorySecretStore secrets;
    RelayStore store{container, secrets};
    // The second uploader has no account handed to it; it finds this one through the store when
    // restoring.
    store.saveAccount(account);
    const QByteArray bytes = noise(3'000'000);
    const fs::path object = writeFile(container / "shares" / share.id.toStdString() / "obj-0.enc", bytes);

    // The connection ends a third of the way in, and the process with it before its next try: the relay
    // has taken those bytes and is writing no more of them.
    constexpr std::int64_t taken = 1'000'000;
    // The relay drops the connection after 1,000,000 of the 3,000,000 bytes, leaving a partial
    // object to resume.
    relay.relay.faults().cutAfter("/api/object", taken);
    {
        // The inner block ends this uploader's life as the end of a process would. What it leaves
        // for the next one is in the container: the object and the jobs file.
        ShareUploader first{container, curl, clock};
        first.enqueue(share.id, {UploadItem{0, object, bytes.size()}}, account);
        // Waiting for the exact count makes sure that the relay has stored the partial bytes
        // before the first uploader goes away; otherwise the expected offset would depend on
        // timing.
        ASSERT_TRUE(test::waitFor([&] { return relay.relay.received(share.id.toStdString(), 0) == taken; }));
    }

    test::RecordingHttp http{curl};
    // A fresh uploader that shares no memory with the first, so whatever it knows of the job comes
    // from disk and from the relay.
    ShareUploader second{container, http, clock};
    double progress = 0;
    second.onProgress = [&](const QString&, double fraction) { progress = fraction; };
    test::run(second.restore(store));
    // A fraction of 1.0 is reached when the job is done, not merely when its last byte has left.
    ASSERT_TRUE(test::waitFor([&] { return progress == 1.0; }));
    EXPECT_EQ(readAll(relay.relay.objectFile(share.id.toStdString(), 0)), bytes);

    // Restoring first asks the relay with a GET, so the upload has to be looked for by method.
    const auto put = std::ranges::find_if(http.requests, [](const HttpRequest& r) { return r.method == "PUT"; });
    ASSERT_NE(put, http.requests.end());
    EXPECT_EQ(test::headerOf(*put, "X-Pliv-Offset").toLongLong(), taken);
    // Nothing is left beside the uploaded object: neither it nor any partial copy.
    EXPECT_TRUE(fs::is_empty(object.parent_path()));
    EXPECT_TRUE(second.job(share.id, 0)->done);
}

// One uploader with a scripted relay, a clock moved by hand and fresh folders. The constructor's
// callbacks hold a pointer to this object, so it must stay where it was built and not be copied or
// moved. Members are built in the order they are declared, so the clock, client and folders that
// the uploader is given have to stand above it.
struct ScriptedHarness {
    ManualClock clock;
    test::ScriptedHttp http;
    fs::path container = test::freshFolder("container");
    /// Where a parcel sender would stage its objects, outside the container.
    fs::path parcels = test::freshFolder("parcels");
    // The last argument names further folders whose files may be uploaded, beside the container's
    // own share folders.
    ShareUploader uploader{container, http, clock, {parcels}};
    RelayAccount account{*UrlText::parse(u"https://relay.example"_s), u"token-token-token-1"_s};
    MemorySecretStore secrets;
    // Works on the uploader's container, so an account or share saved here is what a restore
    // finds.
    RelayStore store{container, secrets};
    std::vector<QString> failures;
    std::vector<double> progress;
    // Counted by the answers that tests install, not by the harness itself; some of them count a
    // GET as well.
    int puts = 0;

    ScriptedHarness()
    {
        uploader.onFailure = [this](const QString&, const QString& code) { failures.push_back(code); };
        uploader.onProgress = [this](const QString&, double fraction) { progress.push_back(fraction); };
    }
    // Writes the file anew on each call, so an object deleted after its upload can be staged
    // again. The folder is that of share "s", even when a test queues the file for another share.
    fs::path object(std::int64_t size, const char* name = "obj-1.enc")
    {
        return writeFile(container / "shares" / "s" / name, QByteArray(size, 'x'));
    }
    // The object's number is 1, so a scripted relay state needs two entries before it says
    // anything about this job.
    void enqueue(std::int64_t size) { uploader.enqueue(u"s"_s, {UploadItem{1, object(size), size}}, account); }
    /// What "uploads.json" holds, as another program would read it.
    Json::Value saved() const { return Json::parse(*PrivateFile::read(container / "uploads.json")); }
    // Sixty seconds is the longest pause the retry test below measures, so one round is enough for
    // a waiting retry to come due.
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
    // The GET reports 4 bytes held for object 1, the second entry. That number matters at the end,
    // when a retry asked for by hand has to resume from it.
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
    // Queueing has already made the first try, so these rounds cover the 20 retries. Each starts
    // with exactly one timer waiting; without that check the inner loop would spin for good when
    // no retry was due.
    for (int n = 1; n <= 20; ++n) {
        const std::size_t waiting = h.clock.pending();
        ASSERT_EQ(waiting, 1u) << n;
        const int before = h.puts;
        std::int64_t waited = 0;
        while (h.puts == before) {
            // One-second steps measure the pause: the loop stops on the second in which the next
            // upload starts.
            h.clock.advance(std::chrono::seconds{1});
            ++waited;
        }
        pauses.push_back(waited);
    }
    EXPECT_EQ(pauses.front(), 3);
    // The pauses grow by 3 s a time: the 19th is 19 * 3 = 57 and the 20th is 60.
    EXPECT_EQ(pauses[18], 57);
    EXPECT_EQ(pauses.back(), 60);
    // The first try and 20 retries make 21 uploads. When the last one fails too, the job is given
    // up instead of being paused once more.
    EXPECT_EQ(h.puts, 21);
    EXPECT_EQ(h.failures, std::vector{u"network"_s});
    EXPECT_EQ(h.uploader.job(u"s"_s, 1)->failure, u"network"_s);

    relayWorks = true;
    // A job that failed for "network" may be taken up again by hand, unlike one that has to
    // restart.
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
        // Odd tries meet a passing error, even ones an offset of 0. The second kind resumes at
        // once and costs no try, so if sent bytes counted as headway, the two together could go on
        // for ever.
        return h.puts % 2 ? reply(503) : reply(409, {{"error", "offset_mismatch"}, {"received", 0}});
    };
    h.enqueue(10);
    // Thirty rounds are more than the 20 retries a job has, so the job must have been given up by
    // now.
    h.waitOut(30);
    EXPECT_EQ(h.failures, std::vector{u"network"_s});
    // The few tries above 21 leave room for a resume that is not counted, but not for a renewed
    // allowance.
    EXPECT_LE(h.puts, 22);
}

TEST(ShareUploader, AnUnreadableJobsFileIsSetAsideAndTheNewOneIsOwnerOnly)
{
    ScriptedHarness h;
    const fs::path jobs = h.container / "uploads.json";
    // This parses as JSON, but the entry has no "attempts", which the entries loaded by other
    // tests do have. The list as a whole counts as unreadable.
    const QByteArray old = R"([{"share":"p","object":0,"file":"f","size":1,"sent":0,"done":false}])";
    // The harness has already built its uploader, so this also relies on the jobs file being read
    // when first needed and not at construction.
    writeFile(jobs, old);
    h.http.answer = [](const HttpRequest&) { return reply(200); };
    h.enqueue(10);

    const auto saved = Json::parse(*PrivateFile::read(jobs));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["share"], "s");
    // A job without a failure leaves the key out instead of writing it as null.
    EXPECT_FALSE(saved[0].contains("failure"));
    // Masking with perms::all drops the file type, and equality then demands exactly read and
    // write for the owner: no bit missing and none extra.
    EXPECT_EQ((fs::status(jobs).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(h.container))
        if (entry.path().filename().string().starts_with("uploads.json.broken-"))
            aside.push_back(entry.path());
    // The old list survives under a new name with its bytes unchanged, so nothing it held is lost.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), old);
}

TEST(ShareUploader, AJobsListThatCannotBeReadNowIsNeverWrittenOver)
{
    ScriptedHarness h;
    const fs::path jobs = h.container / "uploads.json";
    // A process's memory file is a plain file whose first read fails, even for root.
    fs::create_symlink("/proc/self/mem", jobs);
    h.http.answer = [](const HttpRequest&) { return reply(200); };
    // While it keeps failing, a new job could live in memory only, and a restart would lose it: each
    // one is refused, and said to be.
    h.enqueue(3);
    h.enqueue(3);
    EXPECT_EQ(h.failures, (std::vector{u"no_container"_s, u"no_container"_s}));
    EXPECT_FALSE(h.uploader.job(u"s"_s, 1));
    EXPECT_TRUE(h.http.requests.empty());
    // Replacing the file by renaming a new one over it would have removed the link, so its
    // survival shows that no write was tried.
    ASSERT_TRUE(fs::is_symlink(jobs));
    EXPECT_EQ(fs::read_symlink(jobs), "/proc/self/mem");

    // Once it reads, the jobs it holds stay and the next new one joins them.
    fs::remove(jobs);
    writeFile(jobs, R"([{"share":"p","object":0,"file":"shares/p/obj-0.enc","size":1,"sent":0,"done":false,)"
                    R"("attempts":0}])");
    writeFile(h.container / "shares" / "p" / "obj-0.enc", "x");
    h.failures.clear();
    // The same uploader succeeds now, so the earlier read error was not remembered as an empty
    // list.
    h.enqueue(3);
    EXPECT_TRUE(h.failures.empty());
    EXPECT_TRUE(h.uploader.hasJobs(u"p"_s));
    const auto saved = h.saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]["share"], "p");
    EXPECT_EQ(saved[1]["share"], "s");
    EXPECT_EQ(saved[1]["done"], true);
}

TEST(ShareUploader, AJobWhoseFolderCannotBeLookedIntoNowIsKept)
{
    // File modes do not hold back root, so the check says something only in a process that is
    // bound by them.
    if (test::rerunHeldToModes())
        return;
    ScriptedHarness h;
    h.object(3);
    writeFile(h.container / "uploads.json",
              R"([{"share":"s","object":1,"file":"shares/s/obj-1.enc","size":3,"sent":0,"done":false,"attempts":0}])");
    const fs::path folder = h.container / "shares" / "s";
    // With no permissions on the folder, the object's path cannot be resolved. That is different
    // from resolving it to a forbidden place, and only the latter may drop the job.
    fs::permissions(folder, fs::perms::none);
    const bool kept = h.uploader.job(u"s"_s, 1).has_value();
    // Restored before the expectation, so the folder can be entered and removed again whatever the
    // result.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(kept) << "nothing showed the file to lie outside the share folders";
}

TEST(ShareUploader, AJobWithANegativeNumberStartsOverInsteadOfReadingOutOfRange)
{
    ScriptedHarness h;
    writeFile(h.container / "shares" / "s" / "obj-1.enc", "abc");
    // The job carries its own server and secret, so it can be restored without a stored account.
    // Its number of -1 would be an index before the start of the relay's list.
    writeFile(h.container / "uploads.json",
              R"([{"share":"s","object":-1,"file":"shares/s/obj-1.enc","size":3,"sent":0,"done":false,"attempts":0,)"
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
    // The relay's list says 2 for object 0, but nothing for -1. An offset of 0 shows that the
    // number was not used as an index and the count was taken as unknown.
    EXPECT_EQ(test::headerOf(h.http.requests[1], "X-Pliv-Offset"), "0");
    EXPECT_EQ(test::headerOf(h.http.requests[1], "X-Pliv-Upload"), "upload-secret");
    // An upload secret takes the place of the account's token; the two are not sent together.
    EXPECT_TRUE(test::headerOf(h.http.requests[1], "Authorization").isEmpty());
    EXPECT_TRUE(h.uploader.job(u"s"_s, -1)->done);
}

TEST(ShareUploader, WhileTheNetworkIsMissingAJobWaitsWithoutUsingUpItsRetries)
{
    ScriptedHarness h;
    bool online = false;
    // Being offline reaches the uploader as an exception from the client, not as a reply with a
    // status.
    h.http.answer = [&](const HttpRequest&) -> HttpResponse {
        ++h.puts;
        if (!online)
            throw HttpError(HttpError::Code::offline, u"no route to the relay"_s);
        return reply(200, {{"expires_at", 2e9}});
    };
    h.enqueue(10);
    for (int i = 0; i < 40; ++i)
        h.clock.advance(h.uploader.offlinePause);
    // One try on queueing and one after each of 40 pauses make 41, well past the 21 after which a
    // failing relay ends the job.
    EXPECT_EQ(h.puts, 41);
    EXPECT_TRUE(h.failures.empty());
    EXPECT_TRUE(h.uploader.job(u"s"_s, 1)->isOpen());
    EXPECT_EQ(h.uploader.job(u"s"_s, 1)->attempts, 0);

    online = true;
    // The waiting timer picks the job up by itself; no call to retry is needed once the network is
    // back.
    h.clock.advance(h.uploader.offlinePause);
    EXPECT_TRUE(h.uploader.job(u"s"_s, 1)->done);
    EXPECT_EQ(h.progress, std::vector{1.0});
}

TEST(ShareUploader, TheRelaysReplyDecidesTheNextStep)
{
    // What should follow the first reply: the job completes, fails with a code, resumes at once,
    // or waits for a timed retry.
    enum class Then { done, fails, again, later };
    struct Row {
        int status;
        Json::Value body;
        Then then;
        QString code = {};
    };
    // The object is 10 bytes long, so a 409 that reports 10 completes it, while 11 or -1 cannot be
    // right and asks for a restart. A count of 4.7 is cut to 4, but the text "4" is no count at
    // all and leads to an ordinary retry. The same goes for a 409 with another error name. In the
    // 204 row the deadline is text: the upload still succeeds and the deadline is ignored.
    const Row rows[] = {
        {200, {{"expires_at", 1.5}}, Then::done},
        {204, {{"expires_at", "soon"}}, Then::done},
        {400, {}, Then::fails, u"bad_request"_s},
        {401, {}, Then::fails, u"unauthorized"_s},
        {404, {}, Then::fails, u"not_found"_s},
        {410, {}, Then::fails, u"gone"_s},
        {413, {}, Then::fails, u"too_large"_s},
        {507, {}, Then::fails, u"quota"_s},
        {403, {}, Then::later},
        {429, {}, Then::later},
        {500, {}, Then::later},
        {302, {}, Then::later},
        {409, {{"error", "offset_mismatch"}, {"received", 10}}, Then::done},
        {409, {{"error", "offset_mismatch"}, {"received", 11}}, Then::fails, u"restart"_s},
        {409, {{"error", "offset_mismatch"}, {"received", -1}}, Then::fails, u"restart"_s},
        {409, {{"error", "offset_mismatch"}, {"received", 0}}, Then::again},
        {409, {{"error", "offset_mismatch"}, {"received", 4.7}}, Then::again},
        {409, {{"error", "offset_mismatch"}, {"received", "4"}}, Then::later},
        {409, {{"error", "taken"}, {"received", 4}}, Then::later},
        {409, {}, Then::later},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        SCOPED_TRACE(Json::dump(row.body).toStdString());
        ScriptedHarness h;
        std::vector<double> deadlines;
        h.uploader.onDeadline = [&](const QString&, UnixTime at) { deadlines.push_back(at.seconds); };
        // Just the first request gets the row's reply. Later ones succeed, so a resumed or
        // repeated try can be seen to finish.
        h.http.answer = [&](const HttpRequest&) { return ++h.puts == 1 ? reply(row.status, row.body) : reply(200); };
        h.enqueue(10);
        // A copy of the job as it stands after the first reply, before any case below moves the
        // clock.
        const UploadJob job = *h.uploader.job(u"s"_s, 1);
        switch (row.then) {
        case Then::done:
            EXPECT_TRUE(job.done);
            EXPECT_EQ(h.puts, 1);
            // A staged object is deleted once the relay has it all.
            EXPECT_FALSE(fs::exists(h.container / "shares" / "s" / "obj-1.enc"));
            break;
        case Then::fails:
            EXPECT_EQ(job.failure, row.code);
            EXPECT_EQ(h.failures, std::vector{row.code});
            // The failure is saved as well as told, so a relaunch still knows of it.
            EXPECT_EQ(h.saved()[0]["failure"], row.code.toStdString());
            break;
        case Then::again: // resumed at once where the relay stands, without a pause or a try counted
            EXPECT_EQ(h.puts, 2);
            EXPECT_EQ(test::headerOf(h.http.requests[1], "X-Pliv-Offset"), row.body["received"] == 0 ? "0" : "4");
            EXPECT_TRUE(job.done);
            break;
        case Then::later:
            EXPECT_EQ(h.puts, 1);
            EXPECT_TRUE(job.isOpen());
            EXPECT_EQ(job.attempts, 1);
            // Three seconds is the pause before a job's first retry.
            h.clock.advance(std::chrono::seconds{3});
            EXPECT_EQ(h.puts, 2);
            break;
        }
        // The single 200 row carries 1.5. Rows that reach a second reply get an empty body there,
        // which names no deadline.
        EXPECT_EQ(deadlines, row.status == 200 ? std::vector{1.5} : std::vector<double>{});
    }

    // A parcel's object names no deadline of a web share.
    ScriptedHarness h;
    bool told = false;
    h.uploader.onDeadline = [&](const QString&, UnixTime) { told = true; };
    h.http.answer = [](const HttpRequest&) { return reply(200, {{"expires_at", 9}}); };
    // This overload takes a server and an upload secret instead of an account, which is what makes
    // the job a parcel's.
    h.uploader.enqueue(u"p"_s, {UploadItem{0, h.object(3), 3}}, h.account.server, UploadAuth::upload(u"up"_s));
    EXPECT_TRUE(h.uploader.job(u"p"_s, 0)->done);
    EXPECT_FALSE(told);
}

TEST(ShareUploader, ARelaunchGoesOnFromWhatTheRelayHolds)
{
    struct Row {
        int status;
        Json::Value objects;
        std::optional<QByteArray> offset; // of the upload that follows
        bool done = false;
        QString code = {};
    };
    const Json::Value none = Json::Value::array();
    // The relay lists its objects by position: nothing held for object 0, the given count for
    // object 1.
    const auto held = [](std::int64_t bytes) { return Json::Value{{{"received", 0}}, {{"received", bytes}}}; };
    // Of 1000 bytes, 400 held means an upload from 400, and 1000 held finishes the job without any
    // upload. The refusals 404 and 401 are final, while 429 and 503 leave the job open.
    const Row rows[] = {
        {200, held(400), "400"},
        {200, held(0), "0"},
        {200, Json::Value::array({Json::Value{{"received", 9}}}), "0"}, // no entry for the object
        {200, held(1000), std::nullopt, true},
        {200, held(1200), std::nullopt, false, u"restart"_s},
        {200, held(-5), std::nullopt, false, u"restart"_s},
        {404, none, std::nullopt, false, u"not_found"_s},
        {401, none, std::nullopt, false, u"unauthorized"_s},
        {429, none, std::nullopt},
        {503, none, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        SCOPED_TRACE(Json::dump(row.objects).toStdString());
        ScriptedHarness h;
        h.object(1000);
        writeFile(h.container / "uploads.json",
                  R"([{"share":"s","object":1,"file":"shares/s/obj-1.enc","size":1000,"sent":0,"done":false,)"
                  R"("attempts":0}])");
        // Has to be stored before restoring: a web share's job with no account waits without
        // sending a request.
        h.store.saveAccount(h.account);
        h.http.answer = [&](const HttpRequest& request) {
            if (request.method == "GET")
                return reply(row.status, {{"state", "uploading"}, {"objects", row.objects}, {"expires_at", 2e9}});
            return reply(200);
        };
        test::run(h.uploader.restore(h.store));
        // The first request is the question about the relay's state, so its headers are the ones
        // checked next.
        ASSERT_GE(h.http.requests.size(), 1u);
        EXPECT_EQ(test::headerOf(h.http.requests[0], "Authorization"), "Bearer token-token-token-1");
        EXPECT_EQ(test::headerOf(h.http.requests[0], "X-Pliv-Share"), "s");
        const UploadJob job = *h.uploader.job(u"s"_s, 1);
        if (row.offset) {
            ASSERT_EQ(h.http.requests.size(), 2u);
            EXPECT_EQ(test::headerOf(h.http.requests[1], "X-Pliv-Offset"), *row.offset);
            EXPECT_TRUE(job.done);
        } else {
            // No upload follows here: the answer to the question alone settled the job or sent it
            // into a pause.
            EXPECT_EQ(h.http.requests.size(), 1u);
            EXPECT_EQ(job.done, row.done);
            EXPECT_EQ(job.failure.value_or(QString()), row.code);
            EXPECT_EQ(h.failures, row.code.isEmpty() ? std::vector<QString>{} : std::vector{row.code});
            // A refusal that may pass is asked again after a pause.
            EXPECT_EQ(h.clock.pending(), job.isOpen() ? 1u : 0u);
        }
    }
}

TEST(ShareUploader, ARelaunchQueuesPreparedObjectsThatHaveNoJob)
{
    ScriptedHarness h;
    const fs::path folder = h.store.shareFolder(u"s"_s);
    h.object(5, "obj-0.enc");
    h.object(7, "obj-1.enc");
    // The marker lists both prepared objects with their sizes, here in reverse order. Restoring
    // compares it with the known jobs to find objects that were prepared but not yet queued.
    PreparedMarker::write({{1, u"obj-1.enc"_s, 7}, {0, u"obj-0.enc"_s, 5}}, folder);
    h.store.saveShares({ActiveShare::make(u"s"_s, u"ABC"_s, UnixTime{1}, UnixTime{2}, u"t"_s, 1, true, std::nullopt,
                                          std::nullopt, false)});
    // Object 0 is already done, so it must not be sent again although its file and its marker
    // entry are still there.
    writeFile(h.container / "uploads.json",
              R"([{"share":"s","object":0,"file":"shares/s/obj-0.enc","size":5,"sent":5,"done":true,"attempts":0}])");
    h.store.saveAccount(h.account);
    h.http.answer = [](const HttpRequest&) { return reply(200); };
    test::run(h.uploader.restore(h.store));

    ASSERT_EQ(h.http.requests.size(), 1u);
    EXPECT_EQ(test::headerOf(h.http.requests[0], "X-Pliv-Object"), "1");
    // The first request is already the upload, from 0: a job made just now has nothing at the
    // relay to ask about.
    EXPECT_EQ(test::headerOf(h.http.requests[0], "X-Pliv-Offset"), "0");
    EXPECT_EQ(h.saved().size(), 2u);
    EXPECT_TRUE(h.uploader.job(u"s"_s, 1)->done);
    test::run(h.uploader.restore(h.store)); // everything has its job now
    EXPECT_EQ(h.http.requests.size(), 1u);
}

TEST(ShareUploader, JobsAreKeptOncePerObjectWithPathsThatFollowTheContainer)
{
    ScriptedHarness h;
    h.http.answer = [&](const HttpRequest&) -> HttpResponse {
        ++h.puts;
        // Staying offline keeps the jobs open, so they remain in the saved list with their counts
        // untouched.
        throw HttpError(HttpError::Code::offline, u"no route"_s);
    };
    const fs::path outside = writeFile(h.parcels / "p" / "obj-2.enc", "abc");
    // Object 1 appears twice in the list, and the list is queued twice: six items in all, but two
    // distinct objects.
    const std::vector<UploadItem> items{{1, h.object(4), 4}, {1, h.object(4), 4}, {2, outside, 3}};
    h.uploader.enqueue(u"s"_s, items, h.account);
    h.uploader.enqueue(u"s"_s, items, h.account);
    // Queueing an object that already has an open job starts no second upload.
    EXPECT_EQ(h.puts, 2);
    // The same file under another share is a job of its own, since jobs are told apart by share
    // and object number.
    h.uploader.enqueue(u"p"_s, {UploadItem{0, outside, 3}}, h.account.server, UploadAuth::upload(u"up-secret"_s));

    const Json::Value saved = h.saved();
    ASSERT_EQ(saved.size(), 3u);
    // Comparing the whole entry also rules out extra keys, such as a secret saved with a web
    // share's job. The path is relative to the container, so the job stays valid if the container
    // moves.
    EXPECT_EQ(saved[0], (Json::Value{{"share", "s"},
                                     {"object", 1},
                                     {"file", "shares/s/obj-1.enc"},
                                     {"size", 4},
                                     {"sent", 0},
                                     {"done", false},
                                     {"attempts", 0}}));
    // A file staged outside the container has no such relative form and keeps its full path.
    EXPECT_EQ(saved[1]["file"], outside.string());
    EXPECT_EQ(saved[2]["parcel"], (Json::Value{{"server", "https://relay.example"}, {"secret", "up-secret"}}));
    EXPECT_EQ(test::headerOf(h.http.requests.back(), "X-Pliv-Upload"), "up-secret");
    EXPECT_TRUE(test::headerOf(h.http.requests.back(), "Authorization").isEmpty());
}

TEST(ShareUploader, AJobNamingAnythingButAStagedObjectIsDroppedNeverSentNorDeleted)
{
    // Each row spoils the file of object 2; object 1 beside it is as this program writes it.
    const std::pair<const char*, QString> rows[] = {
        {"an absolute path outside", u"OUTSIDE"_s},
        {"a way up and out", u"shares/s/../../../outside.txt"_s},
        {"a way up that comes back in", u"shares/s/../s/obj-2.enc"_s},
        {"a link out of its folder", u"shares/s/link.enc"_s},
        {"a share folder that is a link out", u"shares/t/obj-2.enc"_s},
        {"a relative path beside the share folders", u"people.json"_s},
        {"the share folders themselves", u"shares"_s},
        {"the share's own marker", u"shares/s/prepared.json"_s},
        {"the share's claim", u"shares/s/claim"_s},
        {"an object's name deeper down", u"shares/s/deeper/obj-2.enc"_s},
        {"a folder named as an object", u"shares/s/obj-7.enc"_s},
    };
    for (const auto& [name, file] : rows) {
        SCOPED_TRACE(name);
        ScriptedHarness h;
        // Sits beside the container. From shares/s, the first two ".." lead up to the container
        // and the third to its parent, so the second row's path ends at this file.
        const fs::path outside = writeFile(h.container.parent_path() / "outside.txt", "not the program's");
        writeFile(h.container / "people.json", "[]");
        // A real object for the path that goes up and comes back in. That path resolves to a
        // staged file, so it has to be refused for the way it is written.
        h.object(5, "obj-2.enc");
        fs::create_symlink(outside, h.container / "shares" / "s" / "link.enc");
        const fs::path elsewhere = test::freshFolder("elsewhere");
        writeFile(elsewhere / "obj-2.enc", "not staged");
        // Here the object's name is a proper one and the folder above it is the link, so looking
        // at the last part of the path would not be enough.
        fs::create_symlink(elsewhere, h.container / "shares" / "t");
        h.object(3);
        writeFile(h.container / "shares" / "s" / "prepared.json", "{}");
        writeFile(h.container / "shares" / "s" / "claim", "");
        writeFile(h.container / "shares" / "s" / "deeper" / "obj-2.enc", "deeper");
        fs::create_directory(h.container / "shares" / "s" / "obj-7.enc");
        // The outside path is known only at run time, so the table holds a placeholder for it.
        const QString spoilt = file == u"OUTSIDE" ? QString::fromStdString(outside.string()) : file;
        const auto entry = [](std::int64_t object, const QString& path, std::int64_t size) {
            Json::Value job{{"share", "s"}, {"object", object}, {"file", path.toStdString()}, {"size", size}};
            job.update({{"sent", 0}, {"done", false}, {"attempts", 0}});
            // With a secret of its own the job needs no account, so a spoilt entry cannot go
            // unsent merely for lack of one.
            job["parcel"] = {{"server", "https://relay.example"}, {"secret", "upload-secret"}};
            return job;
        };
        // The spoilt entry comes first, so dropping it must not stop the good one behind it from
        // being read.
        const Json::Value jobs{entry(2, spoilt, 5), entry(1, u"shares/s/obj-1.enc"_s, 3)};
        PrivateFile::write(Json::dump(jobs), h.container / "uploads.json");
        std::vector<QString> told;
        // Collects warnings while it is in scope; dropping a job should give exactly one.
        const Log::Capture capture([&](Log::Level level, QStringView, QStringView text) {
            if (level == Log::Level::warning)
                told.push_back(text.toString());
        });
        // Three entries cover object 2 as well. If its job were wrongly kept, the relay's answer
        // would let it go on to an upload, and the check on what was sent would catch it.
        h.http.answer = [](const HttpRequest& request) {
            if (request.method == "GET")
                return reply(200, {{"state", "uploading"},
                                   {"objects", {{{"received", 0}}, {{"received", 0}}, {{"received", 0}}}},
                                   {"expires_at", 2e9}});
            return reply(200);
        };
        test::run(h.uploader.restore(h.store));

        std::vector<QByteArray> sent;
        for (const HttpRequest& request : h.http.requests)
            if (request.method == "PUT")
                sent.push_back(test::headerOf(request, "X-Pliv-Object"));
        EXPECT_EQ(sent, std::vector<QByteArray>{"1"});
        EXPECT_TRUE(h.uploader.job(u"s"_s, 1)->done);
        EXPECT_FALSE(h.uploader.job(u"s"_s, 2));
        // The dropped entry is gone from the saved list too, so it does not come back at the next
        // launch.
        EXPECT_EQ(h.saved().size(), 1u);
        EXPECT_EQ(told.size(), 1u);
        // Uploaded objects are deleted, so a bad path could destroy a file as well as leak it.
        // These checks cover the targets of the links and of the paths leading out.
        EXPECT_EQ(readAll(outside), "not the program's");
        EXPECT_EQ(readAll(h.container / "people.json"), "[]");
        EXPECT_EQ(readAll(elsewhere / "obj-2.enc"), "not staged");
        EXPECT_TRUE(fs::exists(h.container / "shares" / "s" / "obj-2.enc"));
        for (const char* kept : {"prepared.json", "claim", "deeper/obj-2.enc", "obj-7.enc"})
            EXPECT_TRUE(fs::exists(h.container / "shares" / "s" / kept)) << kept;
        // The good object was deleted after its upload, which shows that the cleanup did run
        // beside the files kept above.
        EXPECT_FALSE(fs::exists(h.container / "shares" / "s" / "obj-1.enc"));
    }

    // Handed over in this process, a file outside the staging folders fails as a missing one does.
    ScriptedHarness h;
    // This folder is neither in the container nor the parcels folder the uploader was given,
    // though the file's name is a proper object name.
    const fs::path loose = writeFile(test::freshFolder("loose") / "obj-1.enc", "abc");
    h.http.answer = [](const HttpRequest&) { return reply(200); };
    h.uploader.enqueue(u"s"_s, {UploadItem{1, loose, 3}}, h.account);
    EXPECT_EQ(h.failures, std::vector{u"file"_s});
    EXPECT_TRUE(h.http.requests.empty());
    EXPECT_EQ(readAll(loose), "abc");
}

TEST(ShareUploader, AJobWithoutItsFileFailsOnceAndOneWithoutAnAccountWaits)
{
    ScriptedHarness h;
    h.http.answer = [](const HttpRequest&) { return reply(200); };
    // The file was never written. The job is recorded as failed without anything being sent.
    h.uploader.enqueue(u"s"_s, {UploadItem{1, h.container / "shares" / "s" / "gone.enc", 4}}, h.account);
    EXPECT_EQ(h.failures, std::vector{u"file"_s});
    EXPECT_EQ(h.saved()[0]["failure"], "file");
    EXPECT_TRUE(h.http.requests.empty());

    // After a relaunch with no account stored, a web share's job has nothing to go with.
    ScriptedHarness later;
    later.http.answer = h.http.answer;
    later.object(4);
    writeFile(later.container / "uploads.json",
              R"([{"share":"s","object":1,"file":"shares/s/obj-1.enc","size":4,"sent":0,"done":false,"attempts":0}])");
    // No account was saved in this store, so the job stays open and no failure is told.
    test::run(later.uploader.restore(later.store));
    EXPECT_TRUE(later.http.requests.empty());
    EXPECT_TRUE(later.failures.empty());
    EXPECT_TRUE(later.uploader.job(u"s"_s, 1)->isOpen());
}

TEST(ShareUploader, AnObjectThatCannotBeReadFailsOnceUnlessItIsStillShort)
{
    struct Case {
        const char* what;
        std::int64_t onDisk;
        bool fails;
    };
    // Both cases promise 4 bytes. With 4 on disk, a read error will not be cured by waiting, so
    // the job fails. With 2 on disk the file may still be growing, so the job pauses for another
    // try.
    for (const Case& c : {Case{"whole but unreadable", 4, true}, Case{"still short of its size", 2, false}}) {
        ScriptedHarness h;
        // What the client throws when the body's file gives a read error or ends early.
        h.http.answer = [](const HttpRequest&) -> HttpResponse {
            throw HttpError(HttpError::Code::file, u"read failed"_s);
        };
        h.uploader.enqueue(u"s"_s, {UploadItem{1, h.object(c.onDisk), 4}}, h.account);
        // The request was made before the error came up, so one is recorded in both cases.
        EXPECT_EQ(h.http.requests.size(), 1u) << c.what;
        if (c.fails) {
            EXPECT_EQ(h.failures, std::vector{u"file"_s}) << c.what;
            EXPECT_EQ(h.saved()[0]["failure"], "file") << c.what;
            EXPECT_EQ(h.clock.pending(), 0u) << c.what;
        } else {
            EXPECT_TRUE(h.failures.empty()) << c.what;
            EXPECT_EQ(h.clock.pending(), 1u) << c.what << ": tried again later";
        }
    }
}

TEST(ShareUploader, ProgressIsSpacedOutButTheEndIsAlwaysTold)
{
    ScriptedHarness h;
    h.http.answer = [&](const HttpRequest& request) {
        ++h.puts;
        // The manual clock stands still inside an answer, so both reports fall at the same instant
        // and the second is held back.
        request.progress(2, 0);
        request.progress(4, 0); // too soon after the first to be told
        return h.puts == 1 ? reply(503) : reply(200);
    };
    h.enqueue(10);
    h.clock.advance(std::chrono::seconds{3});
    // The retry went on from the bytes that had left, and its end came at once after its last report.
    EXPECT_EQ(test::headerOf(h.http.requests[1], "X-Pliv-Offset"), "4");
    // The first try tells 2 / 10 = 0.2 and its 4 is held back. The retry starts at 4, so its first
    // report is (4 + 2) / 10 = 0.6. The next, 0.8, comes too soon, but the end at 1.0 is told all
    // the same.
    EXPECT_EQ(h.progress, (std::vector{0.2, 0.6, 1.0}));
    h.uploader.retry(u"s"_s); // a complete share is told again, within the pause too
    EXPECT_EQ(h.progress, (std::vector{0.2, 0.6, 1.0, 1.0}));
}

TEST(ShareUploader, RetryLeavesJobsThatMustStartOverFailed)
{
    ScriptedHarness h;
    // The relay claims 99 bytes of a 10-byte object, so there is no offset to resume from.
    h.http.answer = [&](const HttpRequest&) { return reply(409, {{"error", "offset_mismatch"}, {"received", 99}}); };
    h.enqueue(10);
    ASSERT_EQ(h.uploader.job(u"s"_s, 1)->failure, u"restart"_s);
    // Retrying by hand does not help such a job: it sends nothing, keeps its failure and reports
    // no progress, even after a minute.
    h.uploader.retry(u"s"_s);
    h.clock.advance(std::chrono::seconds{60});
    EXPECT_EQ(h.http.requests.size(), 1u);
    EXPECT_EQ(h.uploader.job(u"s"_s, 1)->failure, u"restart"_s);
    EXPECT_TRUE(h.progress.empty());
}

TEST(ShareUploader, CancelAndResetStopUploadsAndForgetJobsButNotFiles)
{
    ScriptedHarness h;
    h.http.answer = [&](const HttpRequest&) {
        ++h.puts;
        return reply(503);
    };
    h.enqueue(10);
    // A second share with its own job and timer, so that cancelling the first can be seen to leave
    // others alone.
    h.uploader.enqueue(u"t"_s, {UploadItem{1, h.object(3, "obj-9.enc"), 3}}, h.account);
    ASSERT_EQ(h.clock.pending(), 2u);

    h.uploader.cancel(u"s"_s);
    EXPECT_FALSE(h.uploader.hasJobs(u"s"_s));
    // The saved list shrinks at once, so a relaunch would not bring the cancelled job back.
    EXPECT_EQ(h.saved().size(), 1u);
    EXPECT_TRUE(fs::exists(h.container / "shares" / "s" / "obj-1.enc"));
    h.clock.advance(std::chrono::seconds{3});
    EXPECT_EQ(h.puts, 3); // only the other share's retry

    h.uploader.reset();
    EXPECT_FALSE(h.uploader.hasJobs(u"t"_s));
    // Resetting removes the jobs file itself instead of saving an empty list.
    EXPECT_FALSE(fs::exists(h.container / "uploads.json"));
    h.clock.advance(std::chrono::seconds{60});
    // The timer that was waiting for the other share must not start an upload after the reset.
    EXPECT_EQ(h.puts, 3);
    // Stopping on request is not a failure, so none is reported for either share.
    EXPECT_TRUE(h.failures.empty());
}

} // namespace
} // namespace plivok
