#pragma once

#include "base/Clock.h"
#include "kit/relay/UploadQueueing.h"
#include "platform/Http.h"

#include <QObject>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace plivok::test {

/// The relay's mailbox and parcel API held in memory, as an HTTP client: every reply comes on a later
/// turn of the event loop, and a listing with nothing new waits for a new delivery or 25 s of the clock.
class FakeRelay final : public HttpClient {
public:
    struct Share {
        std::int64_t objects = 0;
        std::map<std::int64_t, QByteArray> data;
        /// Sizes the share's listing gives in place of its objects' own, as a relay out of step would.
        std::map<std::int64_t, std::int64_t> listed;
        bool gone = false;
        bool withdrawn = false;
    };
    struct Listed {
        QString id;
        std::int64_t seq = 0;
        QString share;
        QString box;
        QString from;
        QString sealed;
        std::optional<QString> via;
        std::optional<QString> receipt;
    };
    struct Seen {
        QByteArray method;
        QByteArray path;
        HttpHeaders headers;
        QByteArray body;
        [[nodiscard]] QByteArray header(QByteArrayView name) const;
    };

    explicit FakeRelay(Clock& clock) : clock_(clock) {}

    Task<HttpResponse> send(HttpRequest request) override;

    void addBox(const QString& box, const QString& readKey) { boxes_[box] = readKey; }
    /// Puts an object's bytes as the sender's upload would.
    void upload(const QString& share, std::int64_t object, QByteArray bytes);
    /// Every object of the share from its files, as an uploader would.
    void uploadAll(const QString& share, const std::vector<UploadItem>& items);

    /// Answers a request before the relay does: a status, or nothing to let the relay answer.
    std::function<std::optional<int>(const Seen&)> intercept;
    /// Told of each request the relay answered, after an object's bytes went to the caller's file.
    std::function<void(const Seen&)> answered;
    /// Downloads of item objects (not of descriptions) wait while this holds.
    bool holdObjects = false;
    void releaseObjects();
    [[nodiscard]] std::size_t heldObjects() const { return heldObjects_.size(); }

    std::map<QString, Share> shares;
    std::vector<Listed> deliveries;
    std::vector<Seen> seen;
    [[nodiscard]] int count(QByteArrayView method, QByteArrayView path) const;
    [[nodiscard]] std::vector<QString> receipts() const;

private:
    HttpResponse answer(const Seen& request, HttpRequest& original);
    HttpResponse listing(const Seen& request) const;
    void wakeListings();

    Clock& clock_;
    QObject home_;
    std::map<QString, QString> boxes_;
    std::int64_t seq_ = 0;
    struct Waiting {
        Completion<HttpResponse> done;
        Seen request;
        std::shared_ptr<Timer> timer;
    };
    std::vector<Waiting> listings_;
    std::vector<std::function<void()>> heldObjects_;
};

/// An upload queue that keeps what it is given, for the test to upload when it wants.
class FakeQueue final : public UploadQueueing {
public:
    struct Run {
        QString share;
        std::vector<UploadItem> items;
        UrlText server;
        UploadAuth auth;
    };
    using UploadQueueing::enqueue;
    void enqueue(QString share, std::vector<UploadItem> items, UrlText server, UploadAuth auth) override
    {
        runs.push_back({std::move(share), std::move(items), std::move(server), std::move(auth)});
    }
    void cancel(QString share) override { cancelled.insert(std::move(share)); }

    std::vector<Run> runs;
    std::set<QString> cancelled;
};

} // namespace plivok::test
