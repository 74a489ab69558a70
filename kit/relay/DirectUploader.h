#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/relay/UploadQueueing.h"
#include "platform/Http.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace plivok {

/// Sends the encrypted objects of parcels to the relay, one share's objects strictly one after another.
/// An object resumes at the byte count the relay reports; transient failures are retried with growing
/// pauses for as long as the relay keeps taking bytes. Runs live in memory only, on the thread that
/// made the uploader; the callbacks come on that thread.
class DirectUploader final : public UploadQueueing {
public:
    /// `http` and `clock` must outlive the uploader.
    DirectUploader(HttpClient& http, Clock& clock);
    ~DirectUploader() override;

    /// The pause before a retry, by attempt from 1: 3 s more each time, at most 60 s.
    std::function<Duration(int attempt)> retryDelay = [](int attempt) {
        return Duration{std::chrono::seconds{std::min(3 * attempt, 60)}};
    };
    /// A share's progress: below 1 while it works, then 1 exactly once when every object is there.
    std::function<void(const QString& share, double fraction)> onProgress;
    /// A share given up, with a short reason: "file", "network", "restart", "bad_request",
    /// "unauthorized", "not_found", "gone", "too_large" or "quota". At most once per run.
    std::function<void(const QString& share, const QString& reason)> onFailure;

    using UploadQueueing::enqueue;
    /// Objects of a share already running join its run, which keeps its own server and authorisation.
    /// Each object's file must be written whole: one found shorter than its size fails as "file".
    void enqueue(QString share, std::vector<UploadItem> items, UrlText server, UploadAuth auth) override;
    /// Ends the share's run without reporting anything.
    void cancel(QString share) override;

    [[nodiscard]] bool uploading(const QString& share) const { return runs_.contains(share); }

private:
    struct Run;
    struct Outcome;

    Task<void> work(QString share, std::shared_ptr<Run> run);
    Task<Outcome> sendObject(QString share, std::shared_ptr<Run> run, UploadItem item, std::int64_t offset);
    void complete(const QString& share, Run& run, const UploadItem& item);
    void fail(const QString& share, const std::shared_ptr<Run>& run, const QString& reason);
    void reportProgress(const QString& share, const Run& run);

    HttpClient& http_;
    Clock& clock_;
    std::map<QString, std::shared_ptr<Run>> runs_;
    Scope scope_;
};

} // namespace plivok
