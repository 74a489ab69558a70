/*
 * Sends staged objects to a relay and keeps one persistent job for each, found by share and object
 * number. New jobs pass from enqueue() through start() to the upload() coroutine, and land() sorts
 * the reply into finished, failed, resumed or retried. After a restart or a retry, resync() first
 * asks the relay what it holds and lets UploadStep::plan() choose the next step. These paths share
 * the job list and the table of running uploads, which allows one upload per key. Since a
 * coroutine's job may be cancelled or finished while it waits, jobs are looked up again after each
 * wait.
 */
#include "kit/shares/ShareUploader.h"

#include "base/Log.h"
#include "base/PrivateFile.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/RelayClient.h"
#include "kit/relay/RelayRequest.h"
#include "kit/shares/PreparedMarker.h"
#include "platform/HttpError.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace plivok {

namespace {

namespace fs = std::filesystem;

constexpr Log log{"wysylanie"};
constexpr std::chrono::milliseconds progressGap{250};

// Codes that end a job when resync() is refused. Others that failureCode() can give, such as
// "rate_limited", "box_full", "locked" or "server", lead to another try.
constexpr QLatin1StringView finalCodes[] = {
    QLatin1StringView{"unauthorized"}, QLatin1StringView{"not_found"}, QLatin1StringView{"gone"},
    QLatin1StringView{"too_large"},    QLatin1StringView{"quota"},     QLatin1StringView{"bad_request"},
    QLatin1StringView{"restart"},
};

/// A count from a JSON number; a fraction is cut off, and a count past 64 bits reads as impossible.
std::int64_t wholeCount(const Json::Value& number)
{
    if (number.is_number_integer())
        return number.get<std::int64_t>();
    const double value = number.get<double>();
    // This is 2^63, which a double holds exactly, while the largest 64-bit integer would be
    // rounded up to it. The negated test also catches NaN, so the cast below never sees a value it
    // cannot represent.
    constexpr double limit = 9'223'372'036'854'775'808.0;
    if (!(value > -limit && value < limit))
        return -1;
    return std::int64_t(value);
}

} // namespace

// For a size of 100: nothing or 0 received uploads from 0, 40 goes on from 40, 100 is done, and
// 120 or -1 means restart. Zero is tested first, so an empty object reported as 0 is still
// uploaded rather than taken as done.
UploadStep UploadStep::plan(std::int64_t size, std::optional<std::int64_t> received)
{
    if (!received || *received == 0)
        return {Kind::upload, 0};
    if (*received == size)
        return {Kind::done, 0};
    if (*received > size || *received < 0)
        return {Kind::restart, 0};
    return {Kind::upload, *received};
}

ShareUploader::ShareUploader(std::optional<fs::path> container, HttpClient& http, Clock& clock,
                             std::vector<fs::path> parcelFolders)
    : container_(std::move(container)), http_(http), clock_(clock)
{
    // Reads the member, because the parameter of the same meaning has already been moved from.
    if (container_)
        staging_.push_back(*container_ / "shares");
    std::ranges::move(parcelFolders, std::back_inserter(staging_));
}

ShareUploader::~ShareUploader() = default;

// Loads the list on first use and hands out the live vector. Pointers and references to its
// elements, including those from find(), end when a job is added or erased.
std::vector<UploadJob>& ShareUploader::jobs()
{
    // A list that could not be read is read again while nothing has been added in its place.
    if (jobs_ && !(unread_ && jobs_->empty()))
        return *jobs_;
    // An empty list is put in place before anything can fail, so every return below has one to
    // give; a decode that throws leaves it empty.
    jobs_.emplace();
    if (!container_)
        return *jobs_;
    const fs::path file = *container_ / "uploads.json";
    std::error_code why;
    const auto bytes = PrivateFile::read(file, why);
    // Remembers the previous outcome so that repeated failed reads log the error once, not at
    // every call.
    const bool wasUnread = std::exchange(unread_, false);
    if (!bytes) {
        // Only a list that is not there starts empty. One that cannot be read now (no right to it, an I/O
        // error) may hold every upload still to come: it is left as it is and never written over.
        unread_ = PrivateFile::unreadableNow(why);
        if (unread_ && !wasUnread)
            log.error("Nie da się odczytać listy wysyłek (%1); zostaje bez zmian, a nowych wysyłek nie "
                      "przyjmuję, póki się jej nie odczyta",
                      QString::fromLocal8Bit(why.message()));
        return *jobs_;
    }
    try {
        jobs_ = Json::decode<std::vector<UploadJob>>(*bytes);
        // Another program may have written the list: a job whose file is not a staged object of this one
        // would have that file sent and then deleted. One whose place cannot be told now stays, and is
        // judged again when it is uploaded.
        std::erase_if(*jobs_, [this](const UploadJob& job) {
            if (staging(job.file) != Staging::outside)
                return false;
            log.warning("Pominięto wysyłkę obiektu %1 udziału %2: jej plik nie jest obiektem przygotowanym do "
                        "wysłania",
                        job.object, job.share);
            return true;
        });
    } catch (const JsonError&) {
        // Kept aside rather than overwritten: it may still hold other uploads and their secrets.
        fs::path aside = file;
        aside += ".broken-" + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'").toStdString();
        try {
            PrivateFile::publishNoReplace(file, aside);
            log.warning("Lista wysyłek była nieczytelna; odłożono ją jako %1",
                        QString::fromStdString(aside.filename().string()));
        } catch (const std::exception& error) {
            log.error("Nie udało się odłożyć nieczytelnej listy wysyłek: %1", QString::fromUtf8(error.what()));
        }
    }
    return *jobs_;
}

// Writes the whole list each time. A failed write is logged and not thrown, so callers go on with
// the state in memory.
void ShareUploader::save()
{
    if (!container_)
        return;
    if (unread_) {
        log.warning("Lista wysyłek nie została zapisana: jej pliku nie dało się odczytać");
        return;
    }
    try {
        PrivateFile::write(Json::encode(jobs()), *container_ / "uploads.json");
    } catch (const std::exception& error) {
        // The list in memory still holds; the next change writes it again.
        log.error("Nie udało się zapisać listy wysyłek: %1", QString::fromUtf8(error.what()));
    }
}

// The result points into the list: use it before the next wait or change of the list, and look the
// job up again afterwards.
UploadJob* ShareUploader::find(const QString& share, std::int64_t object)
{
    auto& list = jobs();
    const auto found =
        std::ranges::find_if(list, [&](const UploadJob& job) { return job.share == share && job.object == object; });
    return found == list.end() ? nullptr : &*found;
}

std::optional<UploadJob> ShareUploader::job(const QString& share, std::int64_t object)
{
    // Returns a copy, so the caller's job is unaffected by later changes to the list.
    if (const UploadJob* found = find(share, object))
        return *found;
    return std::nullopt;
}

bool ShareUploader::hasJobs(const QString& share)
{
    return std::ranges::any_of(jobs(), [&](const UploadJob& job) { return job.share == share; });
}

// A parcel's job carries its own server and secret. A web share uses the account given to
// enqueue() in this run, and otherwise the one in the store that restore() set; with neither,
// start() leaves the job waiting.
std::optional<ShareUploader::Target> ShareUploader::target(const UploadJob& job) const
{
    if (job.parcel)
        return Target{job.parcel->server, UploadAuth::upload(job.parcel->secret)};
    if (const auto found = accounts_.find(job.share); found != accounts_.end())
        return Target{found->second.server, UploadAuth::token(found->second.token)};
    if (store_)
        if (const auto account = store_->loadAccount())
            return Target{account->server, UploadAuth::token(account->token)};
    return std::nullopt;
}

// Makes a path below the container relative to it: with container /data/app,
// /data/app/shares/s1/obj-0.enc is kept as shares/s1/obj-0.enc, while /tmp/p/s1/obj-0.enc stays
// absolute. The work is on the text alone, so the file need not exist. resolve() does the reverse.
QString ShareUploader::storedPath(const fs::path& file) const
{
    const fs::path plain = file.lexically_normal();
    if (container_) {
        const fs::path base = container_->lexically_normal();
        const fs::path inside = plain.lexically_relative(base);
        if (!inside.empty() && *inside.begin() != "..")
            return QString::fromStdString(inside.string());
    }
    return QString::fromStdString(plain.string());
}

fs::path ShareUploader::resolve(const QString& stored) const
{
    fs::path path = stored.toStdString();
    if (path.is_absolute())
        return path;
    return container_ ? *container_ / path : fs::path("/") / path;
}

namespace {

/// What the senders stage: `<share>/obj-<n>.enc`, directly in a share folder. A share's marker, its claim
/// or anything else there is never an object to send, and a sent object is deleted.
bool stagedObject(const fs::path& inside)
{
    // Exactly two parts are wanted: s1/obj-12.enc passes, while obj-12.enc and s1/sub/obj-12.enc
    // do not. A file with no relative path to the folder gives an empty path, hence no parts, and
    // is refused too.
    const std::vector<fs::path> parts(inside.begin(), inside.end());
    if (parts.size() != 2 || parts[0] == "." || parts[0] == "..")
        return false;
    const std::string name = parts[1].string();
    constexpr std::string_view head = "obj-", tail = ".enc";
    // Head and tail take 8 characters, so obj-7.enc with 9 passes and obj-.enc with 8 does not.
    // Without this test the digit check would accept the empty number, as all_of is true for
    // nothing.
    if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail))
        return false;
    const std::string_view number = std::string_view(name).substr(head.size(), name.size() - head.size() - tail.size());
    return std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
}

/// A missing object fails at its upload as a file error; one that is there must be a regular file.
bool existsAsOtherThanFile(const fs::path& file)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // A status that could not be obtained counts as not existing, so such a file is not ruled out
    // here; upload() checks again for a regular file before it sends.
    return fs::exists(status) && !fs::is_regular_file(status);
}

} // namespace

ShareUploader::Staging ShareUploader::staging(const QString& stored) const
{
    // An empty path would resolve to the container itself, and system calls stop at the first NUL,
    // so they could open another file than the one whose name was checked.
    if (stored.isEmpty() || stored.contains(QChar(u'\0')))
        return Staging::outside;
    const fs::path given = stored.toStdString();
    // Looked for in the path as stored, since resolving it below would make these parts disappear.
    if (std::ranges::any_of(given, [](const fs::path& part) { return part == ".."; }))
        return Staging::outside;
    std::error_code error;
    // A folder on the way that cannot be looked into now, or an I/O error, says nothing of where it lies.
    const fs::path real = fs::weakly_canonical(resolve(stored), error);
    if (error)
        return Staging::unknown;
    // A folder that cannot be resolved does not stop the search: a match in a later folder still
    // gives staged. Without a match, one such folder is enough for unknown, so that jobs() does
    // not drop a job on a doubt.
    Staging found = Staging::outside;
    for (const fs::path& folder : staging_) {
        // Both sides resolved, so that a folder reached through a link still matches itself.
        const fs::path root = fs::weakly_canonical(folder, error);
        if (error) {
            found = Staging::unknown;
            continue;
        }
        if (stagedObject(real.lexically_relative(root)) && !existsAsOtherThanFile(real))
            return Staging::staged;
    }
    return found;
}

// Both outside and unknown give nothing here, so upload() does not send the file and finish() does
// not delete it unless its place is certain.
std::optional<fs::path> ShareUploader::stagedFile(const QString& stored) const
{
    if (staging(stored) == Staging::staged)
        return resolve(stored);
    return std::nullopt;
}

void ShareUploader::enqueue(QString share, std::vector<UploadItem> items, UrlText server, UploadAuth auth)
{
    if (!container_) {
        // The callback is copied before the call, so it may replace onFailure while it runs
        // without destroying itself.
        if (auto report = onFailure)
            report(share, QStringLiteral("no_container"));
        return;
    }
    // A list that could not be read is read again here. While it still cannot be, a new job would live in
    // memory only and be lost at the next start: it is refused as having nowhere to be kept.
    jobs();
    if (unread_) {
        log.error("Wysyłki udziału %1 nie przyjęto: listy wysyłek nie da się odczytać", share);
        if (auto report = onFailure)
            report(share, QStringLiteral("no_container"));
        return;
    }
    // A parcel's secret goes into each job and is saved with it. An account's token is held in
    // memory only, which is why target() needs the store after a restart.
    std::optional<ParcelUpload> parcel;
    if (auth.kind == UploadAuth::Kind::upload)
        parcel = ParcelUpload{server, auth.secret};
    else
        accounts_[share] = RelayAccount{server, auth.secret};
    std::vector<UploadJob> added;
    // Each job joins the list before the next item is looked up, so an object named twice in one
    // call also gets a single job.
    for (const UploadItem& item : items) {
        if (find(share, item.object))
            continue;
        UploadJob job{share, item.object, storedPath(item.file), item.size, 0, false, std::nullopt, 0, parcel};
        jobs().push_back(job);
        added.push_back(std::move(job));
    }
    // Saved before any upload starts, so that work under way is already on disk. The loop goes
    // over copies, which stay valid if starting an upload changes the list.
    save();
    for (const UploadJob& job : added)
        start(job, 0, Duration{0});
}

void ShareUploader::enqueue(QString share, std::int64_t object, fs::path file, std::int64_t size,
                            const RelayAccount& account)
{
    enqueue(std::move(share), {UploadItem{object, std::move(file), size}}, account);
}

// The jobs go first: an upload that still wakes up finds no job and ends without sending or
// reporting anything.
void ShareUploader::cancel(QString share)
{
    std::erase_if(jobs(), [&](const UploadJob& job) { return job.share == share; });
    save();
    accounts_.erase(share);
    // The bar ends the share's name, so cancelling s1 does not also stop the uploads of s12.
    const QString prefix = share + u'|';
    for (auto it = inflight_.begin(); it != inflight_.end();) {
        if (it->first.startsWith(prefix)) {
            it->second.task.cancel();
            it = inflight_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(confirmed_, [&](const auto& entry) { return entry.first.startsWith(prefix); });
}

void ShareUploader::reset()
{
    // An empty list rather than none, so jobs() does not read the file again. The generation
    // counter is left running, so an upload from before the reset cannot match a later one in
    // release().
    jobs_.emplace();
    unread_ = false;
    accounts_.clear();
    for (auto& [key, flight] : inflight_)
        flight.task.cancel();
    inflight_.clear();
    confirmed_.clear();
    lastProgress_.clear();
    store_ = nullptr;
    if (container_) {
        std::error_code ignored;
        fs::remove(*container_ / "uploads.json", ignored);
    }
}

// Frees the slot only for the upload that took it. If upload 4 of a key is cancelled and upload 5
// started, a late end of 4 leaves the slot of 5 alone.
void ShareUploader::release(const QString& key, std::uint64_t generation)
{
    if (const auto found = inflight_.find(key); found != inflight_.end() && found->second.generation == generation)
        inflight_.erase(found);
}

void ShareUploader::start(const UploadJob& job, std::int64_t offset, Duration delay)
{
    const auto to = target(job);
    if (!to || !container_)
        return; // Waits, open, for an account or the next restore.
    const QString key = job.key();
    // One upload at a time per object. A second call is dropped, so whoever wants to start again
    // from within an upload must release the key first.
    if (inflight_.contains(key))
        return;
    const std::uint64_t generation = ++generation_;
    // The slot is taken before the coroutine is spawned. Should the upload end inside spawn(),
    // release() removes the slot, and the second lookup keeps the finished task from being stored.
    inflight_[key] = Flight{generation, {}};
    TaskRef task = scope_.spawn(upload(job, *to, offset, delay, generation));
    if (const auto found = inflight_.find(key); found != inflight_.end() && found->second.generation == generation)
        found->second.task = task;
}

// The job and target are taken by value because the coroutine outlives the caller's references.
Task<void> ShareUploader::upload(UploadJob job, Target to, std::int64_t offset, Duration delay,
                                 std::uint64_t generation)
{
    const QString key = job.key();
    if (delay > Duration{0})
        co_await clock_.sleep(delay);
    // During the pause the job may have been cancelled or finished, and then there is nothing to
    // send.
    const UploadJob* stored = find(job.share, job.object);
    if (!stored || stored->done) {
        release(key, generation);
        co_return;
    }
    const auto staged = stagedFile(job.file);
    if (!staged)
        log.warning("Obiekt %1 udziału %2 nie leży wśród przygotowanych do wysłania", job.object, job.share);
    std::error_code error;
    if (!staged || !fs::is_regular_file(*staged, error)) {
        // Freed before the failure is reported: a callback may call retry(), and start() ignores a
        // key that still has a slot.
        release(key, generation);
        fail(job, QStringLiteral("file"));
        co_return;
    }
    const fs::path file = *staged;
    // Nothing has been awaited since the lookup above, so the job is still in the list.
    find(job.share, job.object)->sent = offset;

    HttpRequest request = RelayClient::uploadRequest(to.server, to.auth, job.share, job.object, job.size, offset);
    // Only the rest of the file is sent: with size 100 and offset 40, 60 bytes starting at byte
    // 40.
    request.body = HttpFileBody{file, offset, job.size - offset};
    request.replyLimit = RelayRequest::replyCap;
    request.cutReply = true;
    // The client counts from the start of this request, so the offset is added: 25 bytes sent
    // after offset 40 show as 65. Share and object are captured by value, as the job may be gone
    // when the call comes.
    request.progress = [this, share = job.share, object = job.object, offset](qint64 sent, qint64) {
        noteSent(share, object, offset + std::int64_t(sent));
    };
    HttpResponse response;
    try {
        response = co_await http_.send(std::move(request));
    } catch (const HttpError& failure) {
        release(key, generation);
        if (failure.code() == HttpError::Code::cancelled)
            co_return;
        // A file that cannot be read is told once as the file's failure; only one still short of its
        // size is tried again later, as a network fault is.
        if (RelayRequest::fileFailed(failure, file, job.size)) {
            fail(job, QStringLiteral("file"));
            co_return;
        }
        if (failure.code() == HttpError::Code::offline) {
            // No network at all: wait for it without counting a try against the job.
            if (const UploadJob* now = find(job.share, job.object); now && now->isOpen())
                start(*now, now->sent, offlinePause);
            co_return;
        }
        retryLater(job);
        co_return;
    }
    // Must come before land(): resume() and retryLater() need a free slot to start again, and
    // finish() keeps the file while the key has one.
    release(key, generation);
    land(job, response);
}

void ShareUploader::land(const UploadJob& given, const HttpResponse& response)
{
    const UploadJob* stored = find(given.share, given.object);
    if (!stored || stored->done)
        return;
    // Works on a copy, since the steps below run callbacks and may change the list that the
    // pointer leads into.
    const UploadJob job = *stored;
    const int status = response.status;
    if (RelayRequest::succeeded(status)) {
        if (!job.parcel)
            if (const auto date = deadline(response.body); date && onDeadline)
                onDeadline(job.share, *date);
        finish(job);
        return;
    }
    // A 409 may carry the relay's own count and goes to resume(). The other statuses named here
    // end the job; the rest, such as 500 or 503, are taken as temporary.
    switch (status) {
    case 400:
        return fail(job, QStringLiteral("bad_request"));
    case 401:
        return fail(job, QStringLiteral("unauthorized"));
    case 404:
        return fail(job, QStringLiteral("not_found"));
    case 409:
        return resume(job, response.body);
    case 410:
        return fail(job, QStringLiteral("gone"));
    case 413:
        return fail(job, QStringLiteral("too_large"));
    case 507:
        return fail(job, QStringLiteral("quota"));
    default:
        return retryLater(job);
    }
}

void ShareUploader::resume(const UploadJob& job, const QByteArray& body)
{
    const auto reply = RelayRequest::object(body);
    const auto received = reply ? reply->find("received") : Json::Value::const_iterator{};
    // The order matters: without a reply the iterator belongs to no object, so it may be compared
    // only after the first test has passed.
    if (!reply || RelayRequest::errorCode(body) != u"offset_mismatch" || received == reply->end()
        || !received->is_number())
        return retryLater(job);
    const std::int64_t n = wholeCount(*received);
    if (n == job.size)
        return finish(job);
    if (n < 0 || n > job.size)
        return fail(job, QStringLiteral("restart"));
    // Say the size is 100. A first answer of 40 is recorded and the upload goes on from 40 at
    // once; 40 again costs a retry and a pause; 70 sets the retries back to zero. A first answer
    // of 0 also starts at once, but does not clear the retries, as it shows no progress.
    const auto known = confirmed_.find(job.key());
    const std::int64_t before = known == confirmed_.end() ? 0 : known->second;
    if (known != confirmed_.end() && n <= before) {
        // The relay holds no byte more than it already said: a try like any other, after its pause, so
        // an upload that keeps losing what it sends ends instead of going round for ever.
        return retryLater(job, n);
    }
    if (n > before)
        if (UploadJob* stored = find(job.share, job.object))
            stored->attempts = 0;
    confirmed_[job.key()] = n;
    start(job, n, Duration{0});
}

// Goes on from the given byte, or from what was last noted as sent. That figure may be ahead of
// what the relay holds; a 409 with its count lets resume() correct it.
void ShareUploader::retryLater(const UploadJob& given, std::optional<std::int64_t> from)
{
    UploadJob* stored = find(given.share, given.object);
    if (!stored)
        return;
    // The first retry waits 3 s, the second 6 s and the 20th 60 s; the 21st is not made and the
    // job fails instead.
    const std::int64_t n = ++stored->attempts;
    if (n > maxRetries)
        return fail(*stored, QStringLiteral("network"));
    const UploadJob job = *stored;
    start(job, from.value_or(job.sent), std::chrono::seconds{std::min<std::int64_t>(3 * n, 60)});
}

void ShareUploader::finish(const UploadJob& given)
{
    UploadJob* stored = find(given.share, given.object);
    if (!stored)
        return;
    stored->done = true;
    stored->sent = stored->size;
    stored->failure.reset();
    stored->attempts = 0;
    const UploadJob job = *stored;
    // Saved before the file is deleted: a stop between the two leaves a spare file, not an open
    // job whose object is gone.
    save();
    // Another upload of the same object may still be reading the file, so it is then left in
    // place.
    if (const auto staged = stagedFile(job.file); staged && !inflight_.contains(job.key())) {
        std::error_code ignored;
        fs::remove(*staged, ignored);
    }
    reportProgress(job.share, true);
}

void ShareUploader::fail(const UploadJob& given, const QString& code)
{
    UploadJob* stored = find(given.share, given.object);
    // A finished job stays finished: a late failure neither marks it nor reaches the callback, and
    // neither does one for a cancelled job.
    const bool changed = stored && !stored->done;
    if (changed)
        stored->failure = code;
    save();
    if (changed && onFailure)
        onFailure(given.share, code);
}

void ShareUploader::apply(UploadStep step, const UploadJob& job)
{
    switch (step.kind) {
    case UploadStep::Kind::upload:
        return start(job, step.offset, Duration{0});
    case UploadStep::Kind::done:
        return finish(job);
    case UploadStep::Kind::restart:
        return fail(job, QStringLiteral("restart"));
    }
}

// Asks how much of the object the relay holds and continues from there. It waits only for that
// answer; the upload it may start runs on its own.
Task<void> ShareUploader::resync(UploadJob job)
{
    const auto to = target(job);
    if (!to)
        co_return;
    ShareStatus status;
    try {
        if (job.parcel) {
            BoxClient box(to->server, http_, clock_);
            status = co_await box.shareStatus(job.share);
        } else {
            RelayClient client(RelayAccount{to->server, to->auth.secret}, http_);
            status = co_await client.shareStatus(job.share);
        }
    } catch (const RelayAPIError& refused) {
        const QString code = failureCode(refused);
        // The comparison is by text because a refusal can also carry a code of the relay's own,
        // which failureCode() passes through.
        if (std::ranges::find(finalCodes, code) != std::end(finalCodes))
            fail(job, code);
        else
            retryLater(job);
        co_return;
    } catch (const HttpError& failure) {
        if (failure.code() == HttpError::Code::cancelled)
            co_return;
        if (failure.code() == HttpError::Code::offline)
            start(job, job.sent, offlinePause);
        else
            retryLater(job);
        co_return;
    } catch (const std::exception&) {
        retryLater(job);
        co_return;
    }
    std::optional<std::int64_t> received;
    // The object's number is its index in the status. One the relay does not list leaves the count
    // unset, so plan() uploads it from the start.
    if (job.object >= 0 && std::uint64_t(job.object) < status.objects.size())
        received = status.objects[std::size_t(job.object)].received;
    const UploadJob* now = find(job.share, job.object);
    if (!now || !now->isOpen() || inflight_.contains(job.key()))
        co_return; // Moved on meanwhile.
    // Recorded before the upload starts, so a 409 that repeats the same count is treated by
    // resume() as a try without progress.
    if (received)
        confirmed_[job.key()] = *received;
    apply(UploadStep::plan(job.size, received), *now);
}

Task<void> ShareUploader::resyncAll(std::vector<UploadJob> list)
{
    for (const UploadJob& job : list)
        co_await resync(job);
}

Task<void> ShareUploader::restore(RelayStore& store)
{
    // Set first, because target() falls back on this store for web shares' jobs, whose accounts
    // are not saved with the list.
    store_ = &store;
    if (const auto account = store.loadAccount()) {
        for (const ActiveShare& share : store.loadShares()) {
            std::optional<std::vector<UploadItem>> items;
            try {
                // A marker that throws costs only its own share; the others are still queued.
                // Objects already in the list are passed over by enqueue().
                items = PreparedMarker::read(store.shareFolder(share.id));
            } catch (const std::exception&) {
                continue;
            }
            if (items)
                enqueue(share.id, *std::move(items), *account);
        }
    }
    // A copy is walked because the list may change during each wait. Objects just queued above are
    // already in flight and need no question to the relay.
    const std::vector<UploadJob> snapshot = jobs();
    for (const UploadJob& job : snapshot) {
        if (!job.isOpen() || inflight_.contains(job.key()))
            continue;
        co_await resync(job);
    }
}

void ShareUploader::retry(QString share)
{
    std::vector<UploadJob> revived;
    for (UploadJob& job : jobs()) {
        // A job that failed with "restart" is left out: the relay's count did not fit the object's
        // size, so there is no byte to resume from.
        if (job.share != share || !job.failure || *job.failure == u"restart")
            continue;
        job.failure.reset();
        job.attempts = 0;
        revived.push_back(job);
    }
    if (!revived.empty()) {
        save();
        scope_.spawn(resyncAll(std::move(revived)));
        return;
    }
    std::vector<UploadJob> mine;
    std::ranges::copy_if(jobs(), std::back_inserter(mine), [&](const UploadJob& job) { return job.share == share; });
    // The exact comparison holds because fraction() returns the literal 1.0 when all jobs are done
    // and at most 0.99 otherwise. A share without jobs gives no value, which is unequal to 1.0.
    if (fraction(mine) == 1.0)
        reportProgress(share, true);
}

void ShareUploader::noteSent(const QString& share, std::int64_t object, std::int64_t total)
{
    // Bytes that left this machine are only shown; whether they count as progress is the relay's to say.
    if (UploadJob* job = find(share, object))
        job->sent = std::min(total, job->size);
    reportProgress(share, false);
}

void ShareUploader::reportProgress(const QString& share, bool force)
{
    std::vector<UploadJob> mine;
    std::ranges::copy_if(jobs(), std::back_inserter(mine), [&](const UploadJob& job) { return job.share == share; });
    const auto value = fraction(mine);
    if (!value)
        return;
    // Reports of one share are kept 250 ms apart: of calls at 0, 100 and 260 ms, the second is
    // dropped. A forced report always passes and restarts the gap, so completion is not swallowed.
    const Uptime now = clock_.uptime();
    if (const auto last = lastProgress_.find(share);
        !force && last != lastProgress_.end() && now - last->second < progressGap)
        return;
    lastProgress_[share] = now;
    if (onProgress)
        onProgress(share, *value);
}

std::optional<UnixTime> ShareUploader::deadline(QByteArrayView body)
{
    const auto reply = RelayRequest::object(body);
    if (!reply)
        return std::nullopt;
    const auto expires = reply->find("expires_at");
    if (expires == reply->end() || !expires->is_number())
        return std::nullopt;
    const double seconds = expires->get<double>();
    // Zero, negative values and NaN all fail this test and give no deadline.
    if (!(seconds > 0))
        return std::nullopt;
    return UnixTime{seconds};
}

std::optional<double> ShareUploader::fraction(std::span<const UploadJob> list)
{
    std::int64_t total = 0;
    for (const UploadJob& job : list)
        total += job.size;
    // Also covers an empty list, which would otherwise pass the next test as all done, and keeps
    // the division below from having a zero divisor.
    if (total <= 0)
        return std::nullopt;
    if (std::ranges::all_of(list, &UploadJob::done))
        return 1.0;
    std::int64_t covered = 0;
    for (const UploadJob& job : list)
        covered += job.done ? job.size : std::min(job.sent, job.size);
    // With sizes 100 and 300, the first done and 150 bytes of the second sent, this is 250 / 400 =
    // 0.625. When all bytes have left but a reply is still due, the cap holds the value at 0.99.
    return std::min(double(covered) / double(total), 0.99);
}

QString ShareUploader::failureCode(const RelayAPIError& error)
{
    using Case = RelayAPIError::Case;
    switch (error.which()) {
    case Case::status:
        // Uses the code the relay gave, if any; without one the refusal counts as "server", which
        // resync() tries again.
        return error.code().value_or(QStringLiteral("server"));
    case Case::unauthorized:
        return QStringLiteral("unauthorized");
    case Case::notFound:
        return QStringLiteral("not_found");
    case Case::gone:
        return QStringLiteral("gone");
    case Case::quota:
        return QStringLiteral("quota");
    case Case::tooLarge:
        return QStringLiteral("too_large");
    case Case::rateLimited:
        return QStringLiteral("rate_limited");
    case Case::boxFull:
        return QStringLiteral("box_full");
    case Case::locked:
        return QStringLiteral("locked");
    case Case::server:
    case Case::invalidResponse:
        break;
    }
    return QStringLiteral("server");
}

} // namespace plivok
