/*
 * Tests the record of upload progress and failures that UploadWatch keeps by share id. The first
 * two tests feed it reports directly; the last connects it to a DirectUploader over a scripted
 * HttpClient. There the reports wait for the event loop, so the test has to let it turn before it
 * looks at the results. Settling a share is final: whatever arrives for it later is dropped.
 */
#include "app/hub/UploadWatch.h"
#include "base/PrivateFile.h"
#include "kit/relay/DirectUploader.h"
#include "platform/Http.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <deque>

using namespace plivok;

namespace {

// Object uploads answered at once with the statuses a test lines up per share, after telling of half
// the bytes; anything else is not found.
class Objects final : public HttpClient {
public:
    std::map<QByteArray, std::deque<int>> statuses;
    int puts = 0;

    Task<HttpResponse> send(HttpRequest request) override
    {
        QByteArray share;
        for (const auto& [name, value] : request.headers)
            if (name == "X-Pliv-Share")
                share = value;
        // Indexing creates an empty queue for a share no test has lined up, and an empty queue
        // leads to the 404 below.
        auto& queue = statuses[share];
        if (request.method != "PUT" || queue.empty())
            co_return HttpResponse{404, {}, R"({"error":"not_found"})", request.url};
        ++puts;
        // Each PUT uses up one status, so {500, 200} fails the first attempt and accepts the
        // second.
        const int status = queue.front();
        queue.pop_front();
        // Reports progress before the answer, so even a refused upload has told of half its bytes:
        // 50 of 100 gives 0.5.
        if (request.progress)
            request.progress(std::get<HttpFileBody>(request.body).length / 2, 0);
        co_return HttpResponse{status, {}, status == 200 ? "{}" : R"({"error":"refused"})", request.url};
    }
};

// Runs the events already queued, which is when the uploader's reports reach the watch.
void turn()
{
    QCoreApplication::processEvents();
}

} // namespace

TEST(UploadWatch, KeepsTheFurthestProgressAndTheLastFailureUntilSettled)
{
    struct Report {
        char what; // p: progress, f: failure, s: settle
        double fraction = 0;
        QString reason = {};
    };
    struct Case {
        std::vector<Report> reports;
        std::optional<double> progress;
        std::optional<QString> failure;
        int failed;
    };
    // Progress keeps its highest value, so 0.4, 0.7, 0.5 ends at 0.7. For failures the latest
    // reason wins, but each different one is announced, hence "quota" with a count of 2.
    const Case cases[] = {
        {{{'p', 0.4}, {'p', 0.7}, {'p', 0.5}}, 0.7, std::nullopt, 0},
        {{{'f', 0, "network"}, {'f', 0, "quota"}}, std::nullopt, "quota", 2},
        {{{'p', 0.3}, {'f', 0, "gone"}}, 0.3, "gone", 1}, // a failure keeps the progress
        {{{'p', 0.3}, {'s'}, {'p', 0.9}, {'f', 0, "gone"}}, std::nullopt, std::nullopt, 0},
        {{{'s'}}, std::nullopt, std::nullopt, 0}, // settling an unknown upload still holds
        {{{'s'}, {'p', 0.2}}, std::nullopt, std::nullopt, 0},
    };
    // A new watch for each case, because a settled id would go on swallowing the reports of the
    // next one.
    for (const auto& [reports, progress, failure, failed] : cases) {
        UploadWatch watch;
        int told = 0;
        watch.failed = [&](const QString& id) {
            EXPECT_EQ(id, u"u");
            ++told;
        };
        for (const auto& report : reports) {
            if (report.what == 'p')
                watch.progressed("u", report.fraction);
            else if (report.what == 'f')
                watch.failure("u", report.reason);
            else
                watch.settle("u");
        }
        const auto at = watch.progress().find("u");
        EXPECT_EQ(at == watch.progress().end() ? std::nullopt : std::optional(at->second), progress);
        const auto why = watch.failures().find("u");
        EXPECT_EQ(why == watch.failures().end() ? std::nullopt : std::optional(why->second), failure);
        EXPECT_EQ(told, failed);
    }
}

TEST(UploadWatch, AnnouncesOnlyWhatChanged)
{
    UploadWatch watch;
    int changes = 0;
    watch.changed = [&] { ++changes; };
    watch.progressed("u", 0.5);
    watch.progressed("u", 0.5);
    watch.progressed("u", 0.2);
    // Only the first 0.5 counts: the second is the same, and 0.2 lies behind it.
    EXPECT_EQ(changes, 1);
    watch.failure("u", "network");
    watch.failure("u", "network");
    // The repeated "network" adds nothing, so the total rises from one to two.
    EXPECT_EQ(changes, 2);
}

// The uploader's reports arrive on a later turn, so one still on its way when the upload is settled
// changes nothing; a passing failure is tried again on the clock and ends in full progress.
TEST(UploadWatch, TakesTheUploadersReportsOnALaterTurn)
{
    const auto folder = test::freshFolder("uploads");
    Objects http;
    http.statuses["late"] = {413};
    http.statuses["bad"] = {413};
    http.statuses["slow"] = {500, 200};
    ManualClock clock;
    DirectUploader uploader{http, clock};
    UploadWatch watch;
    std::vector<QString> failed;
    watch.failed = [&](const QString& id) { failed.push_back(id); };
    watch.watch(uploader);
    const auto server = *UrlText::parse(QStringLiteral("https://relay.example"));
    // The file must exist at the stated length of 100 before it is queued, as the single part
    // refers to it by path and size.
    const auto enqueue = [&](const char* share) {
        PrivateFile::write(QByteArray(100, 'x'), folder / share);
        uploader.enqueue(share, {{1, folder / share, 100}}, server, UploadAuth::token("t"));
    };

    enqueue("late");
    ASSERT_EQ(http.puts, 1);
    EXPECT_TRUE(watch.progress().empty()); // nothing yet inside the uploader's own call
    // The PUT has already been answered, but its reports are still waiting. Settling now, before
    // the first turn, is what puts them too late.
    watch.settle("late");
    enqueue("bad");
    enqueue("slow");
    turn();
    EXPECT_FALSE(watch.progress().contains("late"));
    EXPECT_FALSE(watch.failures().contains("late"));
    EXPECT_EQ(watch.failures().at("bad"), u"too_large");
    // A 413 is final and announced at once. The 500 on "slow" is not announced, since it will be
    // tried again.
    EXPECT_EQ(failed, std::vector<QString>{"bad"});
    EXPECT_DOUBLE_EQ(watch.progress().at("slow"), 0.5);

    // The retry waits on the manual clock, so nothing more is sent until it moves by the delay for
    // the first attempt.
    clock.advance(uploader.retryDelay(1));
    ASSERT_TRUE(test::waitFor([&] { return watch.progress().at("slow") == 1.0; }));
    EXPECT_FALSE(watch.failures().contains("slow"));
}
