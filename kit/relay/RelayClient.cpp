/*
 * Turns account operations into single HTTP requests and reads typed results out of the replies. A
 * method builds its request with request(), which adds the account's token and server, then awaits
 * send(), where a refusal becomes a RelayAPIError by way of mapStatus. Claims are read strictly,
 * while setOpens, extras and supportsFormat answer an unusable reply or a failed health request
 * with an empty or false result. The tasks use the client's account and HTTP reference, so the
 * client must outlive them; it keeps nothing between calls, which therefore need no order here.
 */
#include "kit/relay/RelayClient.h"

#include "base/Base64Url.h"
#include "base/Checked.h"
#include "kit/relay/RelayRequest.h"
#include "platform/HttpError.h"

#include <exception>

namespace plivok {

namespace {

using Case = RelayAPIError::Case;

struct DeviceReply {
    QString device;
    static auto json() { return Json::fields(Json::field("device", &DeviceReply::device)); }
};

HttpHeaders shareHeader(const QString& share)
{
    return {RelayRequest::header("X-Pliv-Share", share)};
}

// A longer list is cut, not refused: of 40 claims the first 32 are read, and the other 8 are not
// even checked.
constexpr std::size_t claimsShown = 32;

// Turns a text that cannot be had into invalidResponse, so callers need no check of their own and
// one bad field fails the whole reply.
QString textOf(const Json::Value& item, const char* key)
{
    if (auto text = RelayRequest::text(item, key))
        return *std::move(text);
    throw RelayAPIError(Case::invalidResponse);
}

/// The claims reply, read to the letter: a salt that is there must be text, and every key must read.
std::vector<PendingClaim> claimsOf(QByteArrayView reply)
{
    const auto body = RelayRequest::object(reply);
    // Without a body there is nothing to search, and the empty iterator is a mere placeholder: the
    // test below looks at body first and so never compares it.
    const auto list = body ? body->find("claims") : Json::Value::const_iterator{};
    if (!body || list == body->end() || !list->is_array())
        throw RelayAPIError(Case::invalidResponse);
    std::vector<PendingClaim> claims;
    for (const Json::Value& item : *list) {
        if (claims.size() == claimsShown)
            break;
        if (!item.is_object())
            throw RelayAPIError(Case::invalidResponse);
        // Either spelling will do, but createdAt wins when both are there: if it is not a number
        // the list fails, even with a good created_at beside it.
        auto created = item.find("createdAt");
        if (created == item.end())
            created = item.find("created_at");
        if (created == item.end() || !created->is_number())
            throw RelayAPIError(Case::invalidResponse);
        const auto key = Base64Url::decodeLenient(textOf(item, "pub"));
        if (!key)
            throw RelayAPIError(Case::invalidResponse);
        std::optional<QByteArray> salt;
        // Only an absent salt leaves the optional empty. A JSON null counts as present, so it goes
        // through textOf like any other value.
        if (item.contains("salt")) {
            salt = Base64Url::decode(textOf(item, "salt"), PendingClaim::saltLength);
            if (!salt)
                throw RelayAPIError(Case::invalidResponse);
        }
        claims.push_back(PendingClaim::make(textOf(item, "id"), *key, textOf(item, "browser"), textOf(item, "os"),
                                            UnixTime{created->get<double>()}, std::move(salt)));
    }
    return claims;
}

} // namespace

RelayClient::RelayClient(RelayAccount account, HttpClient& http) : account_(std::move(account)), http_(http) {}

HttpRequest RelayClient::request(QByteArray method, QStringView path, HttpHeaders headers,
                                 const std::optional<Json::Value>& body) const
{
    // Callers pass only the headers of their own operation; the token is put in front of them
    // here.
    headers.insert(headers.begin(), RelayRequest::bearer(account_.token));
    return RelayRequest::make(std::move(method), account_.server, path, std::move(headers), body);
}

Task<std::pair<QByteArray, int>> RelayClient::send(HttpRequest request)
{
    // Passing mapStatus along gives this client its own reading of a refusal. Only body and status
    // are kept from the response; its headers end here.
    HttpResponse response = co_await RelayRequest::exchange(http_, std::move(request), &mapStatus);
    co_return std::pair{std::move(response.body), response.status};
}

// The body is read for 410 alone, where the error code "locked" separates locked from gone. A 429
// is rateLimited whatever its body says. Statuses without a case keep their number, so 503 becomes
// server(503).
RelayAPIError RelayClient::mapStatus(int status, QByteArrayView body)
{
    switch (status) {
    case 401:
        return RelayAPIError(Case::unauthorized);
    case 404:
        return RelayAPIError(Case::notFound);
    case 410:
        return RelayAPIError(RelayRequest::errorCode(body) == u"locked" ? Case::locked : Case::gone);
    case 413:
        return RelayAPIError(Case::tooLarge);
    case 429:
        return RelayAPIError(Case::rateLimited);
    case 507:
        return RelayAPIError(Case::quota);
    default:
        return RelayAPIError::server(status);
    }
}

Task<QString> RelayClient::currentDevice()
{
    // The status is bound only because send() gives a pair; refusals have already been thrown by
    // then.
    const auto [body, status] = co_await send(request("GET", u"/api/me"));
    co_return RelayRequest::decode<DeviceReply>(body).device;
}

Task<void> RelayClient::deleteAccount()
{
    // The reply is dropped: for this and the other methods without a result, finishing without an
    // exception is the success.
    co_await send(request("DELETE", u"/api/account"));
}

Task<CreatedShare> RelayClient::createShare(std::int64_t objects, ShareTTL ttl, std::optional<std::int64_t> bytes)
{
    Json::Value body = {{"objects", objects}, {"ttl", Lifetimes::seconds(ttl)}};
    // An unknown size leaves the field out altogether rather than sending null.
    if (bytes)
        body["bytes"] = *bytes;
    const auto [reply, status] = co_await send(request("POST", u"/api/share", {}, body));
    co_return RelayRequest::decode<CreatedShare>(reply);
}

Task<ShareDeadline> RelayClient::setShareTTL(QString share, ShareTTL ttl)
{
    const Json::Value body = {{"ttl", Lifetimes::seconds(ttl)}};
    const auto [reply, status] = co_await send(request("PATCH", u"/api/share", shareHeader(share), body));
    co_return RelayRequest::decode<ShareDeadline>(reply);
}

Task<ShareStatus> RelayClient::shareStatus(QString share)
{
    const auto [reply, status] = co_await send(request("GET", u"/api/share", shareHeader(share)));
    co_return RelayRequest::decode<ShareStatus>(reply);
}

Task<void> RelayClient::deleteShare(QString share)
{
    co_await send(request("DELETE", u"/api/share", shareHeader(share)));
}

Task<void> RelayClient::setPassword(QString share, SharePasswordSetting setting)
{
    // JSON has no type for raw bytes, so salt and verifier travel as Base64url text.
    const Json::Value body = {{"salt", Base64Url::encode(setting.salt).toStdString()},
                              {"iterations", setting.iterations},
                              {"verifier", Base64Url::encode(setting.verifier).toStdString()}};
    co_await send(request("PUT", u"/api/share/password", shareHeader(share), body));
}

Task<std::vector<PendingClaim>> RelayClient::pendingClaims(QString share, bool wait)
{
    HttpHeaders headers = shareHeader(share);
    // The header is sent only to decline waiting; a request that may wait goes without it.
    if (!wait)
        headers.emplace_back("X-Pliv-Wait", "0");
    HttpRequest asked = request("GET", u"/api/claims", std::move(headers));
    // A waiting request keeps the timeout it was made with, since five seconds would cut off one
    // that the relay holds open.
    if (!wait)
        asked.totalTimeout = std::chrono::seconds{5};
    const auto [reply, status] = co_await send(std::move(asked));
    co_return claimsOf(reply);
}

Task<void> RelayClient::answerClaim(QString share, QString claim, std::optional<ClaimAnswer> answer)
{
    HttpHeaders headers = shareHeader(share);
    headers.push_back(RelayRequest::header("X-Pliv-Claim", claim));
    // Approval follows from the answer being there, so the flag and the key fields cannot
    // disagree. A refusal is just approve set to false.
    Json::Value body = {{"approve", answer.has_value()}};
    if (answer) {
        body["sender_pub"] = Base64Url::encode(answer->senderPublicKey).toStdString();
        body["wrapped"] = Base64Url::encode(answer->wrapped).toStdString();
    }
    co_await send(request("POST", u"/api/claim/answer", std::move(headers), body));
}

Task<void> RelayClient::removePassword(QString share)
{
    co_await send(request("DELETE", u"/api/share/password", shareHeader(share)));
}

Task<void> RelayClient::setAsk(QString share, bool ask)
{
    co_await send(request("PUT", u"/api/share/ask", shareHeader(share), Json::Value{{"ask", ask}}));
}

Task<std::optional<UnixTime>> RelayClient::setOpens(QString share, std::optional<UnixTime> at)
{
    Json::Value body = Json::Value::object();
    // The field is sent either way: null says that there is no opening time. Rounding up keeps the
    // share from opening early, so 100.2 goes out as 101. Both arms are made Json::Value to give
    // the conditional one type.
    body["at"] = at ? Json::Value(at->ceilSeconds()) : Json::Value(nullptr);
    const auto [reply, status] = co_await send(request("PUT", u"/api/share/opens", shareHeader(share), body));
    const auto parsed = RelayRequest::object(reply);
    // The relay has accepted the change by now, so a reply without a readable expiry gives nullopt
    // instead of an error. A refusal has already thrown in send().
    if (!parsed)
        co_return std::nullopt;
    const auto expires = parsed->find("expires_at");
    if (expires == parsed->end() || !expires->is_number())
        co_return std::nullopt;
    co_return UnixTime{expires->get<double>()};
}

// Gives the raw body, which its two callers read in different ways. It throws like any other
// request; they do the catching.
Task<QByteArray> RelayClient::health()
{
    const auto [reply, status] = co_await send(request("GET", u"/api/health"));
    co_return reply;
}

Task<ServerExtras> RelayClient::extras()
{
    QByteArray reply;
    try {
        reply = co_await health();
    } catch (const std::exception&) {
        // A refusal ends up here as well, so the caller cannot tell it from a relay that has no
        // extras.
        co_return ServerExtras{};
    }
    co_return ServerExtras::fromHealth(reply);
}

Task<bool> RelayClient::supportsPassword()
{
    // Asks the relay anew on each call; no earlier answer is kept.
    co_return (co_await extras()).password;
}

Task<bool> RelayClient::supportsFormat(std::int64_t format)
{
    QByteArray reply;
    try {
        reply = co_await health();
    } catch (const std::exception&) {
        co_return false;
    }
    const auto parsed = RelayRequest::object(reply);
    if (!parsed)
        co_return false;
    const auto formats = parsed->find("formats");
    if (formats == parsed->end() || !formats->is_array())
        co_return false;
    // The loop runs on after a match because one entry that is not an integer spoils the list:
    // asked for 2, [1, 2] gives true but [1, 2, "3"] gives false. An empty list gives false.
    bool listed = false;
    for (const auto& item : *formats) {
        if (!item.is_number_integer())
            co_return false;
        listed = listed || item.get<std::int64_t>() == format;
    }
    co_return listed;
}

HttpRequest RelayClient::uploadRequest(const QString& share, std::int64_t object, std::int64_t size,
                                       std::int64_t offset) const
{
    return uploadRequest(account_.server, UploadAuth::token(account_.token), share, object, size, offset);
}

// Needs no client, since server and authorisation come as arguments; the member overload fills
// them in from the account. Size and offset are sent as given: 1000 and 400 go out as those two
// numbers, with nothing subtracted or range-checked here.
HttpRequest RelayClient::uploadRequest(const UrlText& server, const UploadAuth& auth, const QString& share,
                                       std::int64_t object, std::int64_t size, std::int64_t offset)
{
    HttpHeaders headers;
    // The kind decides which header carries the secret: bearer for an account token, X-Pliv-Upload
    // for any other kind.
    headers.push_back(auth.kind == UploadAuth::Kind::token ? RelayRequest::bearer(auth.secret)
                                                           : RelayRequest::header("X-Pliv-Upload", auth.secret));
    headers.push_back(RelayRequest::header("X-Pliv-Share", share));
    headers.emplace_back("X-Pliv-Object", RelayRequest::decimal(object));
    headers.emplace_back("X-Pliv-Size", RelayRequest::decimal(size));
    headers.emplace_back("X-Pliv-Offset", RelayRequest::decimal(offset));
    headers.emplace_back("Content-Type", "application/octet-stream");
    return RelayRequest::make("PUT", server, u"/api/object", std::move(headers));
}

} // namespace plivok
