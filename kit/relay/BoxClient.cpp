/*
 * Speaks the relay's HTTP interface for boxes, posters, deliveries, parcels and shares. Methods
 * build a request with request(), put identifiers and keys in its headers or body, and await
 * send(), which has mapStatus turn refusals into RelayAPIError. Replies that matter are decoded
 * into small private structs and checked before their values go to the caller. Creating a parcel
 * yields an upload and a delivery value, which the later calls about that parcel send back as
 * headers.
 */
#include "kit/relay/BoxClient.h"

#include "base/Base64Url.h"
#include "kit/relay/RelayRequest.h"
#include "platform/HttpError.h"

#include <algorithm>

namespace plivok {

namespace {

using Case = RelayAPIError::Case;

struct TokenReply {
    QString token;
    static auto json() { return Json::fields(Json::field("token", &TokenReply::token)); }
};

struct HandleReply {
    QString handle;
    static auto json() { return Json::fields(Json::field("handle", &HandleReply::handle)); }
};

// Answers both the creating and the renewing of a link poster, through linkPoster.
struct LinkTerm {
    UnixTime expiresAt;
    static auto json() { return Json::fields(Json::field("expiresAt", &LinkTerm::expiresAt)); }
};

// One entry as the relay sends it. from and sealed are still base64 text here and become bytes in
// listDeliveries.
struct ListedItem {
    QString id;
    std::int64_t seq = 0;
    QString share;
    QString from;
    QString sealed;
    double age = 0;
    std::optional<QString> via;
    static auto json()
    {
        return Json::fields(Json::field("id", &ListedItem::id), Json::field("seq", &ListedItem::seq),
                            Json::field("share", &ListedItem::share), Json::field("from", &ListedItem::from),
                            Json::field("sealed", &ListedItem::sealed), Json::field("age", &ListedItem::age),
                            Json::field("via", &ListedItem::via));
    }
};

// The caller has to keep both upload and delivery, because parcelState and reportActivity send the
// pair.
struct ParcelReply {
    QString upload;
    QString delivery;
    UnixTime expiresAt;
    static auto json()
    {
        return Json::fields(Json::field("upload", &ParcelReply::upload),
                            Json::field("delivery", &ParcelReply::delivery),
                            Json::field("expiresAt", &ParcelReply::expiresAt));
    }
};

struct StateReply {
    QString state;
    static auto json() { return Json::fields(Json::field("state", &StateReply::state)); }
};

// What a sealed ticket or a key the relay lists may look like: base64 in either alphabet, padded or
// not. Anything else reads as no bytes, so one bad entry does not spoil the listing.
QByteArray bytesOf(const QString& text)
{
    return Base64Url::decodeLenient(text).value_or(QByteArray());
}

// No text becomes an explicit JSON null, so the body still names the field instead of leaving it
// out.
Json::Value optionalText(const std::optional<QString>& text)
{
    return text ? Json::Value(text->toStdString()) : Json::Value(nullptr);
}

// Rounds with ceilSeconds as createParcel does for opens_at, so both calls state the same moment
// alike.
Json::Value wholeSeconds(const std::optional<UnixTime>& at)
{
    return at ? Json::Value(at->ceilSeconds()) : Json::Value(nullptr);
}

// 22 base64url characters are the unpadded form of 16 bytes. This checks the shape alone, not
// whether the relay knows the handle.
bool isHandle(const QString& handle)
{
    return handle.size() == 22 && !Base64Url::hasForeignCharacter(handle);
}

} // namespace

BoxClient::BoxClient(UrlText server, HttpClient& http, Clock& clock)
    : server_(std::move(server)), http_(http), clock_(clock)
{
}

HttpRequest BoxClient::request(QByteArray method, QStringView path, HttpHeaders headers,
                               const std::optional<Json::Value>& body) const
{
    return RelayRequest::make(std::move(method), server_, path, std::move(headers), body);
}

// The two headers that calls on an existing box carry. The read key travels here and stays out of
// the path.
HttpHeaders BoxClient::boxHeaders(const QString& box, const QString& readKey)
{
    return {RelayRequest::header("X-Pliv-Box", box), RelayRequest::header("X-Pliv-Box-Key", readKey)};
}

// The one way to the network for the methods below. A refusal leaves as a thrown RelayAPIError,
// which the catch blocks in checkBox and parcelState count on.
Task<QByteArray> BoxClient::send(HttpRequest request)
{
    HttpResponse response = co_await RelayRequest::exchange(http_, std::move(request), &mapStatus);
    co_return std::move(response.body);
}

// The status decides the case, and the code in the body refines just 404 and 429. Callers act on
// some results: checkBox reads notFound as a missing box, and parcelState reads gone as expired,
// so changing a case here changes their answers.
RelayAPIError BoxClient::mapStatus(int status, QByteArrayView body)
{
    const std::optional<QString> code = RelayRequest::errorCode(body);
    switch (status) {
    case 401:
        return RelayAPIError(Case::unauthorized);
    case 404:
        // Without the code not_found, a 404 keeps its plain status. A 404 that came from something
        // other than the relay's own lookup is then not taken for a missing box.
        return code == u"not_found" ? RelayAPIError(Case::notFound) : RelayAPIError::status(404, code);
    case 410:
        return RelayAPIError(Case::gone);
    case 413:
        return RelayAPIError(Case::tooLarge);
    case 429:
        // A 429 with no code counts as rate limiting. A full box shares the status but gets its
        // own case, and an unknown code is passed on with the status.
        if (!code || *code == u"rate_limited")
            return RelayAPIError(Case::rateLimited);
        if (*code == u"box_full")
            return RelayAPIError(Case::boxFull);
        return RelayAPIError::status(429, code);
    case 507:
        return RelayAPIError(Case::quota);
    default:
        // A 400 keeps its code, while a 503 becomes a server error with the status alone. 507 has
        // its own case above and does not get here.
        return status < 500 ? RelayAPIError::status(status, code) : RelayAPIError::server(status);
    }
}

// Uses the bearer token instead of boxHeaders, since the read key is part of what is being
// registered and goes in the body.
Task<void> BoxClient::registerBox(BoxKeys keys, QString token)
{
    const Json::Value body = {
        {"box", keys.box.toStdString()}, {"key", keys.readKey.toStdString()}, {"post", keys.ownPost.toStdString()}};
    co_await send(request("PUT", u"/api/box", {RelayRequest::bearer(token)}, body));
}

Task<QString> BoxClient::registerDevice(DeviceKind kind, QString token)
{
    const Json::Value body = {{"kind", std::string(rawValue(kind))}};
    const QByteArray reply = co_await send(request("POST", u"/api/device", {RelayRequest::bearer(token)}, body));
    co_return RelayRequest::decode<TokenReply>(reply).token;
}

// Passing no handle sends null in the body, not an empty object.
Task<void> BoxClient::setPushHandle(std::optional<QString> handle, QString box, QString readKey)
{
    Json::Value body = Json::Value::object();
    body["handle"] = optionalText(handle);
    co_await send(request("PUT", u"/api/box/push", boxHeaders(box, readKey), body));
}

// Sends no authorization header; the push token is in the body. The handle that comes back is what
// setPushHandle takes.
Task<QString> BoxClient::registerPushHandle(QString token, PushEnvironment environment, PushKind kind)
{
    const Json::Value body = {{"token", token.toStdString()},
                              {"env", std::string(rawValue(environment))},
                              {"kind", std::string(rawValue(kind))}};
    const QByteArray reply = co_await send(request("POST", u"/api/push/handle", {}, body));
    QString handle = RelayRequest::decode<HandleReply>(reply).handle;
    // Decoding proves just that the reply holds a string, so a handle of the wrong shape is
    // stopped here before a caller stores or forwards it.
    if (!isHandle(handle))
        throw RelayAPIError(Case::invalidResponse);
    co_return handle;
}

// Shared by creating and renewing, which differ in method and body. It takes its arguments by
// value because a coroutine may still need them after the caller's own are gone.
Task<UnixTime> BoxClient::linkPoster(QByteArray method, Json::Value body, QString box, QString readKey)
{
    const QByteArray reply = co_await send(request(std::move(method), u"/api/poster", boxHeaders(box, readKey), body));
    co_return RelayRequest::decode<LinkTerm>(reply).expiresAt;
}

// Not a coroutine itself: post is copied into the body before linkPoster is called, so the
// reference need not outlive this call.
Task<UnixTime> BoxClient::createLinkPoster(const QString& post, LinkTTL ttl, QString box, QString readKey)
{
    return linkPoster("POST", {{"post", post.toStdString()}, {"kind", "link"}, {"ttl", Lifetimes::seconds(ttl)}},
                      std::move(box), std::move(readKey));
}

// Renewing names the poster and its new ttl but no kind. post may be a reference for the same
// reason as in createLinkPoster.
Task<UnixTime> BoxClient::renewLinkPoster(const QString& post, LinkTTL ttl, QString box, QString readKey)
{
    return linkPoster("PATCH", {{"post", post.toStdString()}, {"ttl", Lifetimes::seconds(ttl)}}, std::move(box),
                      std::move(readKey));
}

Task<void> BoxClient::addPoster(QString post, QString kind, QString box, QString readKey)
{
    const Json::Value body = {{"post", post.toStdString()}, {"kind", kind.toStdString()}};
    co_await send(request("POST", u"/api/poster", boxHeaders(box, readKey), body));
}

Task<void> BoxClient::removePoster(QString post, QString box, QString readKey)
{
    const Json::Value body = {{"post", post.toStdString()}};
    co_await send(request("DELETE", u"/api/poster", boxHeaders(box, readKey), body));
}

// Asks whether the relay still knows the box, by a removal that is meant to remove nothing. False
// means notFound and nothing else: a wrong key or rate limiting is thrown on, so a caller does not
// mistake a passing failure for a lost box.
Task<bool> BoxClient::checkBox(QString box, QString readKey)
{
    try {
        // A fresh random name will not match a real poster, so the request tests box and key
        // without changing the box's posters.
        co_await removePoster(BoxKeys::random256(), box, readKey);
    } catch (const RelayAPIError& error) {
        if (error.which() != Case::notFound)
            throw;
        co_return false;
    }
    co_return true;
}

Task<void> BoxClient::deleteBox(QString box, QString readKey)
{
    co_await send(request("DELETE", u"/api/box", boxHeaders(box, readKey)));
}

Task<std::vector<Delivery>> BoxClient::listDeliveries(std::int64_t after, QString box, QString readKey)
{
    HttpHeaders headers = boxHeaders(box, readKey);
    // A negative position is sent as 0.
    headers.emplace_back("X-Pliv-After", RelayRequest::decimal(std::max<std::int64_t>(after, 0)));
    const QByteArray reply = co_await send(request("GET", u"/api/deliveries", std::move(headers)));

    const auto listing = RelayRequest::object(reply);
    // The outer object and its array are checked by hand, so that entries can be decoded one at a
    // time and no more than needed.
    if (!listing)
        throw RelayAPIError(Case::invalidResponse);
    const auto items = listing->find("deliveries");
    if (items == listing->end() || !items->is_array())
        throw RelayAPIError(Case::invalidResponse);
    std::vector<Delivery> deliveries;
    // Entries past maxDeliveries are neither decoded nor returned, which bounds the work and
    // memory a long listing can cost.
    const std::size_t taken = std::min(items->size(), std::size_t(maxDeliveries));
    deliveries.reserve(taken);
    for (std::size_t i = 0; i < taken; ++i) {
        ListedItem item;
        try {
            // An entry that does not decode fails the whole listing, unlike bad base64 in from or
            // sealed, which bytesOf turns into empty bytes.
            item = Json::fromValue<ListedItem>((*items)[i], RelayRequest::replyOptions());
        } catch (const JsonError&) {
            // Callers then meet the same error type here as for other bad replies.
            throw RelayAPIError(Case::invalidResponse);
        }
        // A negative age, such as -3, is raised to 0.
        deliveries.push_back({item.id, item.share, item.seq, bytesOf(item.from), bytesOf(item.sealed),
                              std::max(item.age, 0.0), item.via});
    }
    co_return deliveries;
}

Task<void> BoxClient::sendDeliveryReceipt(QString delivery, DeliveryResult result, QString box, QString readKey)
{
    HttpHeaders headers = boxHeaders(box, readKey);
    headers.push_back(RelayRequest::header("X-Pliv-Delivery", delivery));
    co_await send(request("POST", u"/api/delivery/receipt", std::move(headers),
                          Json::Value{{"result", std::string(rawValue(result))}}));
}

Task<CreatedParcel> BoxClient::createParcel(QString share, std::int64_t objects, DeviceCard to, QByteArray from,
                                            QByteArray sealed, std::optional<std::int64_t> bytes,
                                            std::optional<QString> token, std::optional<UnixTime> opensAt)
{
    // A card needs both a box and a post to be sent to. This is checked before anything goes out,
    // so the dereferences below hold.
    if (!to.box || !to.post)
        throw BoxClientError(BoxClientError::Case::cannotReceive);
    Json::Value body = {{"share", share.toStdString()},
                        {"objects", objects},
                        {"box", to.box->toStdString()},
                        {"post", to.post->toStdString()},
                        {"from", Base64Url::encode(from).toStdString()},
                        {"sealed", Base64Url::encode(sealed).toStdString()}};
    // bytes and opens_at are left out of the body when not given, where setPushHandle and
    // reportOpens send null.
    if (bytes)
        body["bytes"] = *bytes;
    if (opensAt)
        body["opens_at"] = opensAt->ceilSeconds();
    HttpHeaders headers;
    // Without a token the request carries no authorization header at all.
    if (token)
        headers.push_back(RelayRequest::bearer(*token));
    const QByteArray reply = co_await send(request("POST", u"/api/parcel", std::move(headers), body));
    const auto parcel = RelayRequest::decode<ParcelReply>(reply);
    co_return CreatedParcel{parcel.upload, parcel.delivery, parcel.expiresAt};
}

// Treats a delivery that is gone as an answer, not a failure: 410 becomes expired, and other
// errors are thrown on.
Task<ParcelState> BoxClient::parcelState(QString delivery, QString upload)
{
    QByteArray reply;
    try {
        reply = co_await send(request(
            "GET", u"/api/delivery",
            {RelayRequest::header("X-Pliv-Delivery", delivery), RelayRequest::header("X-Pliv-Upload", upload)}));
    } catch (const RelayAPIError& error) {
        if (error.which() != Case::gone)
            throw;
        co_return ParcelState::expired;
    }
    // A state word that ParcelState does not know is refused as an invalid reply instead of being
    // mapped to a neighbour.
    const auto state = fromRawText<ParcelState>(RelayRequest::decode<StateReply>(reply).state);
    if (!state)
        throw RelayAPIError(Case::invalidResponse);
    co_return *state;
}

// Names the parcel by the same two headers as parcelState. No handle is sent as null.
Task<void> BoxClient::reportActivity(QString delivery, QString upload, std::optional<QString> handle)
{
    Json::Value body = Json::Value::object();
    body["handle"] = optionalText(handle);
    co_await send(request(
        "PUT", u"/api/delivery/activity",
        {RelayRequest::header("X-Pliv-Delivery", delivery), RelayRequest::header("X-Pliv-Upload", upload)}, body));
}

// Passing no time sends null for at, so the field is present either way.
Task<void> BoxClient::reportOpens(QString share, QString upload, std::optional<UnixTime> at)
{
    Json::Value body = Json::Value::object();
    body["at"] = wholeSeconds(at);
    co_await send(request("PUT", u"/api/share/opens",
                          {RelayRequest::header("X-Pliv-Share", share), RelayRequest::header("X-Pliv-Upload", upload)},
                          body));
}

// Takes the upload value as well as the share, while shareStatus reads with the share alone.
Task<void> BoxClient::deleteShare(QString share, QString upload)
{
    co_await send(
        request("DELETE", u"/api/share",
                {RelayRequest::header("X-Pliv-Share", share), RelayRequest::header("X-Pliv-Upload", upload)}));
}

Task<ShareStatus> BoxClient::shareStatus(QString share)
{
    const QByteArray reply =
        co_await send(request("GET", u"/api/share", {RelayRequest::header("X-Pliv-Share", share)}));
    ShareStatus status = RelayRequest::decode<ShareStatus>(reply);
    // Dropped even when the relay sent one, so a status from here has no ttl and callers must not
    // look for it.
    status.ttl.reset();
    co_return status;
}

} // namespace plivok
