#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "base/UnixTime.h"
#include "kit/model/RelayAccount.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/RelayStore.h"
#include "kit/relay/UploadQueueing.h"
#include "kit/shares/UploadJob.h"
#include "platform/Http.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// Uploads the encrypted objects of web shares and parcels, one job per object, resuming at the byte the
/// relay reports. The jobs live in "uploads.json" in the container (owner-only, for it holds parcels'
/// upload secrets), so a later start picks them up again with restore().
///
/// Uploads run inside this process and end with it. A temporary failure is retried after 3 s more each
/// time, at most 60 s, and the job fails with "network" on the 21st retry in a row in which the relay
/// took no byte more; while the network is missing altogether the job waits for it without using up its
/// retries. Failure codes: "no_container", "file", "network", "restart", "bad_request", "unauthorized",
/// "not_found", "gone", "too_large", "quota", and those of failureCode().
///
/// Lives on one thread; its callbacks come on that thread, after the job's state is saved.
class ShareUploader final : public UploadQueueing {
public:
    static constexpr int maxRetries = 20;

    /// No container means nowhere to keep jobs: every enqueue then fails with "no_container", as it does
    /// while "uploads.json" is there but cannot be read, so that no job is ever held in memory only.
    /// `http` and `clock` must outlive the uploader. A job's file must lie below the container's share
    /// folders or below one of `parcelFolders`, where parcel senders stage their objects: nothing else is
    /// ever sent or deleted, and a job in "uploads.json" that names anything else is dropped when the list
    /// is read.
    ShareUploader(std::optional<std::filesystem::path> container, HttpClient& http, Clock& clock,
                  std::vector<std::filesystem::path> parcelFolders = {});
    ~ShareUploader() override;

    /// A share's progress, 0 to 1; exactly 1 once its last object is there.
    std::function<void(const QString& share, double fraction)> onProgress;
    std::function<void(const QString& share, const QString& code)> onFailure;
    /// The relay named the web share's expiry on taking an object.
    std::function<void(const QString& share, UnixTime expiry)> onDeadline;
    /// How long to wait before trying again while the network is missing.
    Duration offlinePause = std::chrono::seconds{15};

    using UploadQueueing::enqueue;
    /// Objects that already have a job, in any state, are left alone; new jobs start at once.
    void enqueue(QString share, std::vector<UploadItem> items, UrlText server, UploadAuth auth) override;
    void enqueue(QString share, std::int64_t object, std::filesystem::path file, std::int64_t size,
                 const RelayAccount& account);
    /// Forgets the share's jobs and stops its uploads; its files stay.
    void cancel(QString share) override;

    /// After a start: queues the prepared shares' objects that have no job yet, then asks the relay how far
    /// every open job came and goes on from there. `store` gives the account and must outlive the uploader.
    [[nodiscard]] Task<void> restore(RelayStore& store);
    /// Revives the share's failed jobs (not those that must restart from nothing) and resynchronises
    /// them; a share already complete reports 1 again.
    void retry(QString share);
    [[nodiscard]] bool hasJobs(const QString& share);
    /// Forgets every job and stops every upload; "uploads.json" goes.
    void reset();

    /// The job of that object, if there is one.
    [[nodiscard]] std::optional<UploadJob> job(const QString& share, std::int64_t object);

    /// The expiry in a reply to an object's upload, when it names one after 1970.
    [[nodiscard]] static std::optional<UnixTime> deadline(QByteArrayView body);
    /// Below 1 until every job is done; none when the sizes add up to nothing.
    [[nodiscard]] static std::optional<double> fraction(std::span<const UploadJob> jobs);
    [[nodiscard]] static QString failureCode(const RelayAPIError& error);

private:
    struct Flight {
        std::uint64_t generation = 0;
        TaskRef task;
    };
    struct Target {
        UrlText server;
        UploadAuth auth;
    };

    std::vector<UploadJob>& jobs();
    void save();
    UploadJob* find(const QString& share, std::int64_t object);
    [[nodiscard]] std::optional<Target> target(const UploadJob& job) const;
    [[nodiscard]] QString storedPath(const std::filesystem::path& file) const;
    [[nodiscard]] std::filesystem::path resolve(const QString& stored) const;
    enum class Staging {
        staged,  ///< a staged object: no way up, and below a staging folder once every link is followed
        outside, ///< shown to be anything else
        unknown, ///< the file system cannot tell now
    };
    [[nodiscard]] Staging staging(const QString& stored) const;
    /// The file a stored path names when it is a staged object.
    [[nodiscard]] std::optional<std::filesystem::path> stagedFile(const QString& stored) const;

    void start(const UploadJob& job, std::int64_t offset, Duration delay);
    Task<void> upload(UploadJob job, Target to, std::int64_t offset, Duration delay, std::uint64_t generation);
    void land(const UploadJob& job, const HttpResponse& response);
    void resume(const UploadJob& job, const QByteArray& body);
    void retryLater(const UploadJob& job, std::optional<std::int64_t> from = std::nullopt);
    void finish(const UploadJob& job);
    void fail(const UploadJob& job, const QString& code);
    void apply(UploadStep step, const UploadJob& job);
    Task<void> resync(UploadJob job);
    Task<void> resyncAll(std::vector<UploadJob> jobs);
    void noteSent(const QString& share, std::int64_t object, std::int64_t total);
    void reportProgress(const QString& share, bool force);
    void release(const QString& key, std::uint64_t generation);

    std::optional<std::filesystem::path> container_;
    /// The container's share folders first, then the parcel senders' folders.
    std::vector<std::filesystem::path> staging_;
    HttpClient& http_;
    Clock& clock_;
    RelayStore* store_ = nullptr;
    std::optional<std::vector<UploadJob>> jobs_;
    /// "uploads.json" is there but could not be read: it is never written over, and no job is added.
    bool unread_ = false;
    std::map<QString, RelayAccount> accounts_;
    std::map<QString, Flight> inflight_;
    /// The most bytes of each object the relay has said it holds; only more of them counts as progress.
    std::map<QString, std::int64_t> confirmed_;
    std::map<QString, Uptime> lastProgress_;
    std::uint64_t generation_ = 0;
    Scope scope_;
};

} // namespace plivok
