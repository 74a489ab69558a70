#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "base/UnixTime.h"
#include "base/UrlText.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceKind.h"
#include "kit/relay/BoxKeys.h"
#include "kit/relay/Delivery.h"
#include "kit/relay/Lifetimes.h"
#include "kit/relay/PosterRegistry.h"
#include "kit/relay/PushRegistration.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/ShareReplies.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace plivok {

/// A parcel that cannot be addressed: the recipient's card names no mailbox or no poster.
class BoxClientError : public std::exception {
public:
    enum class Case { cannotReceive };
    explicit BoxClientError(Case which) : which_(which) {}
    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const char* what() const noexcept override { return "relay: the recipient cannot receive"; }

private:
    Case which_;
};

/// The relay client for mailboxes, devices, posters, deliveries, parcels and objects. Holds no state
/// beyond its configuration, so any number of requests may run at once. Each request runs once;
/// only the object download resumes and retries. Refusals are RelayAPIError, failures of the
/// transport HttpError.
class BoxClient final : public PosterRegistry {
public:
    static constexpr qsizetype maxDeliveries = 200;
    /// Pauses before the download tries again after a failed attempt.
    static constexpr std::array<Duration, 6> resumePauses{std::chrono::seconds{1},  std::chrono::seconds{2},
                                                          std::chrono::seconds{4},  std::chrono::seconds{8},
                                                          std::chrono::seconds{15}, std::chrono::seconds{30}};

    /// `http` and `clock` must outlive the client; the clock times the download's pauses.
    BoxClient(UrlText server, HttpClient& http, Clock& clock);

    [[nodiscard]] const UrlText& server() const { return server_; }

    /// Runs a request of this client and gives the body of a 2xx reply.
    [[nodiscard]] Task<QByteArray> send(HttpRequest request);
    /// The refusal that a status and its body mean to the mailbox client.
    [[nodiscard]] static RelayAPIError mapStatus(int status, QByteArrayView body);

    [[nodiscard]] Task<void> registerBox(BoxKeys keys, QString token);
    /// The device's own token.
    [[nodiscard]] Task<QString> registerDevice(DeviceKind kind, QString token);
    [[nodiscard]] Task<void> setPushHandle(std::optional<QString> handle, QString box, QString readKey);
    [[nodiscard]] Task<QString> registerPushHandle(QString token, PushEnvironment environment, PushKind kind);
    [[nodiscard]] Task<UnixTime> createLinkPoster(const QString& post, LinkTTL ttl, QString box, QString readKey);
    [[nodiscard]] Task<UnixTime> renewLinkPoster(const QString& post, LinkTTL ttl, QString box, QString readKey);
    [[nodiscard]] Task<void> addPoster(QString post, QString kind, QString box, QString readKey) override;
    [[nodiscard]] Task<void> removePoster(QString post, QString box, QString readKey) override;
    /// Whether a mailbox with these credentials exists: removes a poster that cannot be there.
    [[nodiscard]] Task<bool> checkBox(QString box, QString readKey);
    [[nodiscard]] Task<void> deleteBox(QString box, QString readKey);
    /// At most the first 200 deliveries after the cursor, in the relay's order.
    [[nodiscard]] Task<std::vector<Delivery>> listDeliveries(std::int64_t after, QString box, QString readKey);
    [[nodiscard]] Task<void> sendDeliveryReceipt(QString delivery, DeliveryResult result, QString box, QString readKey);

    /// Hands a sealed parcel to the relay for the recipient's mailbox. BoxClientError when the card
    /// names no mailbox or poster; nothing is sent then.
    [[nodiscard]] Task<CreatedParcel> createParcel(QString share, std::int64_t objects, DeviceCard to, QByteArray from,
                                                   QByteArray sealed, std::optional<std::int64_t> bytes,
                                                   std::optional<QString> token, std::optional<UnixTime> opensAt);
    /// A parcel the relay no longer has is expired.
    [[nodiscard]] Task<ParcelState> parcelState(QString delivery, QString upload);
    [[nodiscard]] Task<void> reportActivity(QString delivery, QString upload, std::optional<QString> handle);
    [[nodiscard]] Task<void> reportOpens(QString share, QString upload, std::optional<UnixTime> at);
    [[nodiscard]] Task<void> deleteShare(QString share, QString upload);
    /// Never carries a lifetime.
    [[nodiscard]] Task<ShareStatus> shareStatus(QString share);

    using Progress = std::function<void(std::int64_t bytesOnDisk)>;
    /// Fetches one object into `to`, resuming after a lost connection where the file stopped. Either the
    /// whole object of `expected` bytes is there afterwards, or nothing is: every failure removes the
    /// file, and so does stopping the task. `progress` sees strictly rising counts.
    [[nodiscard]] Task<void> downloadObject(QString share, std::int64_t object, std::int64_t expected,
                                            std::filesystem::path to, Progress progress = {});

private:
    [[nodiscard]] HttpRequest request(QByteArray method, QStringView path, HttpHeaders headers = {},
                                      const std::optional<Json::Value>& body = std::nullopt) const;
    [[nodiscard]] static HttpHeaders boxHeaders(const QString& box, const QString& readKey);
    [[nodiscard]] Task<UnixTime> linkPoster(QByteArray method, Json::Value body, QString box, QString readKey);

    UrlText server_;
    HttpClient& http_;
    Clock& clock_;
};

} // namespace plivok
