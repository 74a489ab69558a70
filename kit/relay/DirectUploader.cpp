/*
 * Uploads a share's objects one by one in a coroutine per share, and turns each reply into an
 * outcome that says whether to finish, resume, retry or give up. enqueue registers a run and
 * spawns work, which calls sendObject until every item is done. The run is shared by the map of
 * runs, the coroutine and the progress callback, so it outlives its removal from the map. The map
 * entry decides who may report a failure: a run that is no longer registered there fails silently.
 */
#include "kit/relay/DirectUploader.h"

#include "base/Json.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/RelayClient.h"
#include "kit/relay/RelayRequest.h"
#include "platform/HttpError.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace plivok {

namespace {
// Attempts without progress before a share is given up.
constexpr int maxRetries = 20;
// Tested after the attempt is counted, while maxRetries is tested before, so on either path the
// 21st attempt in a row without progress ends the run.
constexpr int maxStalledResumes = 21;

/// A byte count as a 64-bit integer, from any JSON number: a fraction is cut off, and a count beyond
/// 64 signed bits reads as negative, which restarts the object.
std::int64_t wholeCount(const Json::Value& number)
{
    if (number.is_number_integer())
        return number.get<std::int64_t>();
    const double value = number.get<double>();
    constexpr double limit = 9'223'372'036'854'775'808.0; // 2^63
    // Converting a double outside the 64-bit range is undefined, so it is tested first; the
    // negated form also catches NaN. 12.9 gives 12, while 1e19 gives -1, which work ends as
    // "restart".
    if (!(value > -limit && value < limit))
        return -1;
    return std::int64_t(value);
}
} // namespace

// `done` and `sent` are keyed by object number. `sent` holds the highest byte count reported for
// an object and serves progress only; the offset to resume from comes from the relay.
struct DirectUploader::Run {
    UrlText server;
    UploadAuth auth;
    std::vector<UploadItem> items;
    std::set<std::int64_t> done;
    std::map<std::int64_t, std::int64_t> sent;
    TaskRef task;
};

// `at` has a meaning only for resume, `reason` only for fail.
struct DirectUploader::Outcome {
    enum class Kind { done, resume, fail, retry, stop };
    Kind kind;
    std::int64_t at = 0;
    QString reason;
};

DirectUploader::DirectUploader(HttpClient& http, Clock& clock) : http_(http), clock_(clock) {}

DirectUploader::~DirectUploader() = default;

void DirectUploader::enqueue(QString share, std::vector<UploadItem> items, UrlText server, UploadAuth auth)
{
    if (const auto found = runs_.find(share); found != runs_.end()) {
        Run& run = *found->second;
        for (UploadItem& item : items) {
            // Compared by object number alone, so an object queued twice, or already done, is not
            // sent again.
            const bool known =
                std::ranges::any_of(run.items, [&](const UploadItem& had) { return had.object == item.object; });
            if (!known)
                run.items.push_back(std::move(item));
        }
        return;
    }
    auto run = std::make_shared<Run>(Run{std::move(server), std::move(auth), std::move(items), {}, {}, {}});
    // Registered before the coroutine is spawned, because work and fail look the run up here.
    runs_[share] = run;
    run->task = scope_.spawn(work(share, run));
}

void DirectUploader::cancel(QString share)
{
    const auto found = runs_.find(share);
    if (found == runs_.end())
        return;
    // The run leaves the map before its task is cancelled, so whatever the coroutine still does on
    // its way out, fail finds no entry and reports nothing.
    const TaskRef task = found->second->task;
    runs_.erase(found);
    task.cancel();
}

Task<void> DirectUploader::work(QString share, std::shared_ptr<Run> run)
{
    for (;;) {
        // Searched afresh after each object, so items that enqueue added meanwhile are found
        // before the run ends.
        const auto next =
            std::ranges::find_if(run->items, [&](const UploadItem& item) { return !run->done.contains(item.object); });
        if (next == run->items.end()) {
            // The share may have been cancelled and queued again, in which case the entry belongs
            // to a newer run and must stay. Erasing before the report lets the callback queue the
            // same share anew.
            if (const auto found = runs_.find(share); found != runs_.end() && found->second == run)
                runs_.erase(found);
            if (auto report = onProgress)
                report(share, 1.0);
            co_return;
        }
        // A copy: the queue may change while the item uploads.
        const UploadItem item = *next; // NOLINT(performance-unnecessary-copy-initialization)
        std::int64_t offset = 0;
        int attempts = 0;
        for (bool finished = false; !finished;) {
            const Outcome outcome = co_await sendObject(share, run, item, offset);
            std::optional<std::int64_t> relayHas;
            switch (outcome.kind) {
            case Outcome::Kind::done:
                complete(share, *run, item);
                finished = true;
                continue;
            case Outcome::Kind::fail:
                fail(share, run, outcome.reason);
                co_return;
            case Outcome::Kind::stop:
                if (const auto found = runs_.find(share); found != runs_.end() && found->second == run)
                    runs_.erase(found);
                co_return;
            case Outcome::Kind::resume:
                relayHas = outcome.at;
                break;
            case Outcome::Kind::retry: {
                if (attempts >= maxRetries) {
                    fail(share, run, QStringLiteral("network"));
                    co_return;
                }
                // With the default delays the pauses are 3 s, 6 s and so on up to 60 s at the
                // twentieth, 630 s in all without progress.
                co_await clock_.sleep(retryDelay(attempts + 1));
                std::optional<ShareStatus> status;
                try {
                    // After a failed attempt the relay may hold more than the last known offset,
                    // so it is asked. If it can't be asked, or doesn't list the object, the same
                    // offset is sent again and the attempt counts.
                    BoxClient box(run->server, http_, clock_);
                    status = co_await box.shareStatus(share);
                } catch (const std::exception&) {
                }
                if (!status || item.object < 0 || std::uint64_t(item.object) >= status->objects.size()) {
                    ++attempts;
                    continue;
                }
                relayHas = status->objects[std::size_t(item.object)].received;
                break;
            }
            }
            const std::int64_t n = *relayHas;
            // The relay can hold the whole object although the reply to the upload was lost.
            if (n == item.size) {
                complete(share, *run, item);
                finished = true;
                continue;
            }
            if (n < 0 || n > item.size) {
                fail(share, run, QStringLiteral("restart"));
                co_return;
            }
            // Only a count beyond the last offset is progress. From offset 1000, an answer of 4000
            // resets the counter and continues there; 1000 again, or less, adds one.
            attempts = n > offset ? 0 : attempts + 1;
            // A 409 is followed by the next request at once, without a pause: a relay that keeps
            // answering one without taking bytes is stuck.
            if (outcome.kind == Outcome::Kind::resume && attempts >= maxStalledResumes) {
                fail(share, run, QStringLiteral("network"));
                co_return;
            }
            offset = n;
        }
    }
}

Task<DirectUploader::Outcome> DirectUploader::sendObject(QString share, std::shared_ptr<Run> run, UploadItem item,
                                                         std::int64_t offset)
{
    // Objects come here only once they are written whole: one shorter than its size has been cut since,
    // and no number of sendings makes it whole again.
    std::error_code error;
    if (!std::filesystem::is_regular_file(item.file, error))
        co_return Outcome{Outcome::Kind::fail, 0, QStringLiteral("file")};
    // A longer file passes, and only its first `size` bytes are sent.
    if (const auto length = std::filesystem::file_size(item.file, error); error || std::int64_t(length) < item.size)
        co_return Outcome{Outcome::Kind::fail, 0, QStringLiteral("file")};

    HttpRequest request = RelayClient::uploadRequest(run->server, run->auth, share, item.object, item.size, offset);
    // For a size of 1000 and an offset of 400, this sends the 600 bytes from position 400.
    request.body = HttpFileBody{item.file, offset, item.size - offset};
    // Only a refusal's body is read, and only its start; a success is one whatever follows it.
    request.replyLimit = RelayRequest::replyCap;
    request.cutReply = true;
    request.progress = [this, share, run, object = item.object, size = item.size, offset](qint64 sent, qint64) {
        // `sent` counts this request's bytes, hence the added offset. The maximum keeps the
        // share's progress from falling when a resume starts lower.
        std::int64_t& known = run->sent[object];
        known = std::max(known, std::min(offset + std::int64_t(sent), size));
        reportProgress(share, *run);
    };

    HttpResponse response;
    try {
        response = co_await http_.send(std::move(request));
    } catch (const HttpError& failure) {
        // The body could not be read, from whatever offset, or ended early: the file's own failure, told
        // at once and never tried again as a network fault.
        if (failure.code() == HttpError::Code::file)
            co_return Outcome{Outcome::Kind::fail, 0, QStringLiteral("file")};
        if (failure.code() == HttpError::Code::cancelled)
            co_return Outcome{Outcome::Kind::stop};
        co_return Outcome{Outcome::Kind::retry};
    }
    if (RelayRequest::succeeded(response.status))
        co_return Outcome{Outcome::Kind::done};
    switch (response.status) {
    case 409: {
        // A mismatch that names the relay's count resumes there without a pause. Any other 409
        // takes the slower path through retry, which asks for the share's status.
        const auto body = RelayRequest::object(response.body);
        if (body && RelayRequest::errorCode(response.body) == u"offset_mismatch") {
            const auto received = body->find("received");
            if (received != body->end() && received->is_number())
                co_return Outcome{Outcome::Kind::resume, wholeCount(*received)};
        }
        co_return Outcome{Outcome::Kind::retry};
    }
    case 400:
        co_return Outcome{Outcome::Kind::fail, 0, QStringLiteral("bad_request")};
    case 401:
        co_return Outcome{Outcome::Kind::fail, 0, QStringLiteral("unauthorized")};
    case 404:
        co_return Outcome{Outcome::Kind::fail, 0, QStringLiteral("not_found")};
    case 410:
        co_return Outcome{Outcome::Kind::fail, 0, QStringLiteral("gone")};
    case 413:
        co_return Outcome{Outcome::Kind::fail, 0, QStringLiteral("too_large")};
    case 507:
        co_return Outcome{Outcome::Kind::fail, 0, QStringLiteral("quota")};
    default:
        // Other statuses, such as 500 or 503, count as transient.
        co_return Outcome{Outcome::Kind::retry};
    }
}

void DirectUploader::complete(const QString& share, Run& run, const UploadItem& item)
{
    // A file that can't be deleted doesn't undo the upload: the object is done either way.
    std::error_code ignored;
    std::filesystem::remove(item.file, ignored);
    run.done.insert(item.object);
    run.sent[item.object] = item.size;
    reportProgress(share, run);
}

void DirectUploader::fail(const QString& share, const std::shared_ptr<Run>& run, const QString& reason)
{
    const auto found = runs_.find(share);
    if (found == runs_.end() || found->second != run)
        return;
    // Erased before the callback, which may therefore queue the same share again.
    runs_.erase(found);
    if (auto report = onFailure)
        report(share, reason);
}

void DirectUploader::reportProgress(const QString& share, const Run& run)
{
    std::int64_t total = 0, covered = 0;
    for (const UploadItem& item : run.items) {
        total += item.size;
        if (run.done.contains(item.object)) {
            covered += item.size;
        } else if (const auto sent = run.sent.find(item.object); sent != run.sent.end()) {
            covered += sent->second;
        }
    }
    // Avoids dividing by zero when the items hold no bytes.
    if (total < 1)
        return;
    // Capped because 1 is left to work, once nothing remains. With items of 600 and 400 bytes, the
    // first done and 200 of the second sent, this reports 0.8.
    if (auto report = onProgress)
        report(share, std::min(double(covered) / double(total), 0.99));
}

} // namespace plivok
