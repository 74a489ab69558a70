#pragma once

#include "base/Task.h"
#include "base/UnixTime.h"
#include "kit/model/RelayAccount.h"
#include "kit/relay/Lifetimes.h"
#include "kit/relay/PendingClaim.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/SharePasswordSetting.h"
#include "kit/relay/ShareReplies.h"
#include "kit/relay/UploadQueueing.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace plivok {

/// The relay's account-level requests: the account, its device, web shares and what the relay offers.
/// Every request carries the account's bearer token, runs once and is never retried. Refusals are
/// RelayAPIError; failures of the transport are HttpError, unchanged.
class RelayClient {
public:
    /// `http` must outlive the client.
    RelayClient(RelayAccount account, HttpClient& http);

    [[nodiscard]] const RelayAccount& account() const { return account_; }

    /// Runs a request of this client and gives the body and status of a 2xx reply.
    [[nodiscard]] Task<std::pair<QByteArray, int>> send(HttpRequest request);
    /// The refusal that a status means to this client; the body counts only for 410.
    [[nodiscard]] static RelayAPIError mapStatus(int status, QByteArrayView body);

    [[nodiscard]] Task<QString> currentDevice();
    [[nodiscard]] Task<void> deleteAccount();
    [[nodiscard]] Task<CreatedShare> createShare(std::int64_t objects, ShareTTL ttl,
                                                 std::optional<std::int64_t> bytes = std::nullopt);
    [[nodiscard]] Task<ShareDeadline> setShareTTL(QString share, ShareTTL ttl);
    [[nodiscard]] Task<ShareStatus> shareStatus(QString share);
    [[nodiscard]] Task<void> deleteShare(QString share);
    [[nodiscard]] Task<void> setPassword(QString share, SharePasswordSetting setting);
    [[nodiscard]] Task<void> removePassword(QString share);
    [[nodiscard]] Task<void> setAsk(QString share, bool ask);
    /// Sends the opening time up to the next whole second, or none; gives the expiry the relay names, if
    /// it names one as a number.
    [[nodiscard]] Task<std::optional<UnixTime>> setOpens(QString share, std::optional<UnixTime> at);

    /// The share's pending claims, at most 32, in the relay's order. With `wait` the relay may hold the
    /// request until a claim comes; without, it answers at once and the request gives up after 5 s. A
    /// key or salt that does not read fails the whole list with invalidResponse.
    [[nodiscard]] Task<std::vector<PendingClaim>> pendingClaims(QString share, bool wait);
    /// Approves the claim with the wrapped key, or refuses it without one.
    [[nodiscard]] Task<void> answerClaim(QString share, QString claim, std::optional<ClaimAnswer> answer);

    /// Never fails: a relay that cannot be asked offers nothing extra.
    [[nodiscard]] Task<ServerExtras> extras();
    [[nodiscard]] Task<bool> supportsPassword();
    /// Never fails: false whenever the relay does not plainly list the format.
    [[nodiscard]] Task<bool> supportsFormat(std::int64_t format);

    /// A PUT of object bytes from `offset` on, without its body, authorised by the account's token.
    [[nodiscard]] HttpRequest uploadRequest(const QString& share, std::int64_t object, std::int64_t size,
                                            std::int64_t offset) const;
    [[nodiscard]] static HttpRequest uploadRequest(const UrlText& server, const UploadAuth& auth, const QString& share,
                                                   std::int64_t object, std::int64_t size, std::int64_t offset);

private:
    [[nodiscard]] HttpRequest request(QByteArray method, QStringView path, HttpHeaders headers = {},
                                      const std::optional<Json::Value>& body = std::nullopt) const;
    [[nodiscard]] Task<QByteArray> health();

    RelayAccount account_;
    HttpClient& http_;
};

} // namespace plivok
