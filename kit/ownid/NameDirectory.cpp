/*
 * Speaks to the name directory over HTTP: checks whether a name is free, claims or updates a card,
 * renews a proof, releases a name and looks a person up. Operations build their call with request
 * and pass it to send, which turns transport failures and refusing statuses into
 * NameDirectoryError and lets a cancellation through unchanged. sendCard and timedBody sign what
 * they send with the person's key. Replies are checked as well: proofFrom decodes the proof, and
 * foundCard verifies card, name and proof before it hands out a DeviceCard.
 */
#include "kit/ownid/NameDirectory.h"

#include "base/Base64Url.h"
#include "base/Json.h"
#include "kit/identity/DeviceCardError.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/Handle.h"
#include "kit/identity/NameProof.h"
#include "kit/identity/SigningLabel.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/RelayRequest.h"

#include <QUrl>

#include <chrono>

namespace plivok {

namespace {

using Case = NameDirectoryError::Case;

// Gives the name as Handle::parse returns it, so the header, the body and the signed payload carry
// the same text. A text that is no name throws badName before anything is sent.
QString normalHandle(const QString& typed)
{
    const auto handle = Handle::parse(typed);
    if (!handle)
        throw NameDirectoryError(Case::badName);
    return *handle;
}

std::int64_t wholeSeconds(WallTime at)
{
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

std::uint16_t portOf(const UrlText& url, const QString& scheme)
{
    if (const auto port = url.port())
        return *port;
    return scheme == u"http" ? 80 : 443;
}

} // namespace

// Compares scheme, host and port only; paths play no part. An address without a scheme or host
// matches nothing, not even itself.
bool sameServer(const UrlText& a, const UrlText& b)
{
    const auto schemeA = a.scheme(), schemeB = b.scheme();
    const auto hostA = a.host(), hostB = b.host();
    if (!schemeA || !schemeB || !hostA || !hostB || hostA->isEmpty())
        return false;
    const QString lowerA = schemeA->toLower(), lowerB = schemeB->toLower();
    if (lowerA != lowerB)
        return false;
    const auto decoded = [](const QString& host) { return QUrl::fromPercentEncoding(host.toUtf8()).toLower(); };
    return decoded(*hostA) == decoded(*hostB) && portOf(a, lowerA) == portOf(b, lowerB);
}

// The tasks below reach server_ and http_ through this object, so it must outlive those still
// running.
NameDirectory::NameDirectory(UrlText server, HttpClient& http) : server_(std::move(server)), http_(http) {}

HttpRequest NameDirectory::request(QByteArray method, QStringView path, HttpHeaders headers,
                                   const std::optional<QByteArray>& body) const
{
    HttpRequest request = RelayRequest::make(std::move(method), server_, path, std::move(headers));
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = *body;
    }
    return request;
}

Task<QByteArray> NameDirectory::send(HttpRequest request)
{
    HttpResponse response;
    try {
        response = co_await RelayRequest::streamResponse(http_, std::move(request), replyLimit);
    } catch (const HttpError& error) {
        // A cancellation keeps its own type, so callers can tell it from a directory that could
        // not be reached.
        if (error.code() == HttpError::Code::cancelled)
            throw;
        throw NameDirectoryError(Case::unavailable);
    } catch (...) {
        // Whatever else the transport throws, the directory could not be asked.
        throw NameDirectoryError(Case::unavailable);
    }
    // This stands after the try block, because the catch-all inside would turn every refusal into
    // unavailable.
    if (!RelayRequest::succeeded(response.status))
        throw error(response.status, response.body);
    co_return std::move(response.body);
}

// One status can stand for several refusals, so the reply's "error" text decides between them.
// When the body gives no such text, 409 and 400 become unavailable and 429 becomes rateLimited.
NameDirectoryError NameDirectory::error(int status, QByteArrayView body)
{
    const auto reply = RelayRequest::object(body);
    const std::optional<QString> code = reply ? RelayRequest::text(*reply, "error") : std::nullopt;
    switch (status) {
    case 409:
        if (code == u"taken")
            return NameDirectoryError(Case::taken);
        if (code == u"has_name")
            return NameDirectoryError(Case::hasName);
        // The caller gets the directory's card only if it passes verified(). A card that is
        // missing, malformed or unverified falls through to unavailable. Reading reply is sound
        // here because the code came out of it.
        if (code == u"stale") {
            const auto card = RelayRequest::text(*reply, "card");
            const auto sig = RelayRequest::text(*reply, "sig");
            if (card && sig) {
                Json::Value form = Json::Value::object();
                form["bytes"] = card->toStdString();
                form["sig"] = sig->toStdString();
                try {
                    auto signedCard = Json::fromValue<SignedPersonCard>(form);
                    if (signedCard.verified())
                        return NameDirectoryError::stale(std::move(signedCard));
                } catch (const std::exception&) {
                }
            }
        }
        return NameDirectoryError(Case::unavailable);
    case 404:
        return NameDirectoryError(Case::notFound);
    case 400:
        return NameDirectoryError(code == u"bad_name" ? Case::badName : Case::unavailable);
    case 429:
        return NameDirectoryError(code == u"too_soon" ? Case::tooSoon : Case::rateLimited);
    default:
        return NameDirectoryError(Case::unavailable);
    }
}

// The answer lies in the status alone: success means free and the body is not read. Only a taken
// refusal becomes false; other errors, such as rateLimited, go on to the caller.
Task<bool> NameDirectory::isFree(QString handle, QString token)
{
    const QString name = normalHandle(handle);
    try {
        co_await send(request("GET", u"/api/name/free",
                              {RelayRequest::bearer(token), RelayRequest::header("X-Pliv-Name", name)}));
    } catch (const NameDirectoryError& error) {
        if (error.which() == Case::taken)
            co_return false;
        throw;
    }
    co_return true;
}

namespace {

// A success reply without a proof that decodes for NameProof::size counts as unavailable, so
// callers need not handle a missing proof.
QByteArray proofFrom(QByteArrayView body)
{
    if (const auto reply = RelayRequest::object(body))
        if (const auto proof = RelayRequest::text(*reply, "proof"))
            if (auto bytes = Base64Url::decode(*proof, NameProof::size))
                return *bytes;
    throw NameDirectoryError(Case::unavailable);
}

} // namespace

// Does the work of claim and update, which differ in the HTTP method and in the token that only
// claim sends. Without find, neither "find" nor "find_sig" enters the body.
Task<QByteArray> NameDirectory::sendCard(QByteArray method, SignedPersonCard card, std::optional<QString> find,
                                         PersonIdentity key, std::optional<QString> token)
{
    Json::Value body = Json::Value::object();
    body["card"] = Base64Url::encode(card.bytes).toStdString();
    body["sig"] = Base64Url::encode(card.sig).toStdString();
    if (find) {
        // The name and seq to sign are read from the card being sent, which ties the find
        // signature to that card.
        const auto verified = card.verified();
        if (!verified || !verified->handle)
            throw NameDirectoryError(Case::unavailable);
        // An empty find becomes an empty but present post, so it passes the check below and is
        // signed too. Only a text that fails to decode leaves post unset.
        std::optional<QByteArray> post = find->isEmpty() ? QByteArray() : Base64Url::decode(*find, 32);
        if (!post)
            throw NameDirectoryError(Case::unavailable);
        QByteArray payload = verified->handle->toUtf8();
        // The zero byte marks where the name ends and the binary number begins. The order of name,
        // zero, seq and post is part of what is signed, so changing it changes the signature.
        payload.append('\0');
        appendBigEndian(payload, verified->seq);
        payload.append(*post);
        body["find"] = find->toStdString();
        body["find_sig"] = Base64Url::encode(key.signature(SigningLabel::find, payload)).toStdString();
    }
    HttpHeaders headers;
    if (token)
        headers.push_back(RelayRequest::bearer(*token));
    co_return proofFrom(co_await send(request(std::move(method), u"/api/name", std::move(headers), Json::dump(body))));
}

Task<QByteArray> NameDirectory::claim(SignedPersonCard card, std::optional<QString> find, PersonIdentity key,
                                      QString token)
{
    co_return co_await sendCard("POST", std::move(card), std::move(find), std::move(key), std::move(token));
}

Task<QByteArray> NameDirectory::update(SignedPersonCard card, std::optional<QString> find, PersonIdentity key)
{
    co_return co_await sendCard("PUT", std::move(card), std::move(find), std::move(key), std::nullopt);
}

// Builds the signed body for renewProof and release. Their payloads are formed alike, and the
// label tells one purpose from the other.
QByteArray NameDirectory::timedBody(const QString& handle, const PersonIdentity& key, WallTime at,
                                    std::string_view label)
{
    // Taken once, so the "at" in the body and the second in the signed payload are the same
    // number.
    const std::int64_t second = wholeSeconds(at);
    QByteArray payload = handle.toUtf8();
    payload.append('\0');
    appendBigEndian(payload, second);
    Json::Value body = Json::Value::object();
    body["handle"] = handle.toStdString();
    body["at"] = second;
    body["sig"] = Base64Url::encode(key.signature(label, payload)).toStdString();
    return Json::dump(body);
}

Task<QByteArray> NameDirectory::renewProof(QString handle, PersonIdentity key, WallTime at)
{
    const QString name = normalHandle(handle);
    co_return proofFrom(
        co_await send(request("POST", u"/api/name/proof", {}, timedBody(name, key, at, SigningLabel::renew))));
}

// No token goes along; the signature in the body speaks for the person. Returning without an
// exception means the directory reported success.
Task<void> NameDirectory::release(QString handle, PersonIdentity key, WallTime at)
{
    const QString name = normalHandle(handle);
    co_await send(request("DELETE", u"/api/name", {}, timedBody(name, key, at, SigningLabel::release)));
}

// Turns a lookup reply into a card that can receive, or gives nothing at the first check that
// fails, without saying which. The handle must already be in its parsed form, because it is
// compared exactly.
std::optional<DeviceCard> NameDirectory::foundCard(QByteArrayView body, const QString& handle,
                                                   std::span<const QByteArray> trusting, WallTime now)
{
    const auto reply = RelayRequest::object(body);
    if (!reply)
        return std::nullopt;
    const auto cardText = RelayRequest::text(*reply, "card"), sigText = RelayRequest::text(*reply, "sig");
    const auto proofText = RelayRequest::text(*reply, "proof"), find = RelayRequest::text(*reply, "find");
    if (!cardText || !sigText || !proofText || !find)
        return std::nullopt;
    const auto bytes = Base64Url::decode(*cardText);
    const auto sig = Base64Url::decode(*sigText, 64);
    const auto proof = Base64Url::decode(*proofText, NameProof::size);
    // The find text is decoded only to test its form and is passed on as received. The size limit
    // applies before the signature is verified.
    if (!bytes || bytes->size() > SignedPersonCard::maxBytes || !sig || !proof || !Base64Url::decode(*find, 32))
        return std::nullopt;
    const auto person = SignedPersonCard::verify(*bytes, *sig);
    // A validly signed card may still belong to another name, so it must carry the one asked for.
    if (!person || person->handle != handle)
        return std::nullopt;
    // The card's signature speaks for the person alone; the proof ties the name to that person,
    // judged by the trusting keys at the time now.
    if (!NameProof::verify(*proof, handle, bytesOf(person->person), trusting, now))
        return std::nullopt;
    const PersonCard::Device* main = nullptr;
    for (const auto& device : person->devices) {
        if (device.pub == person->main) {
            main = &device;
            break;
        }
    }
    // The main device is found by its key. Its server and box are read without a further test
    // below, so both must be present.
    if (!main || !main->server || !main->box)
        return std::nullopt;

    // The card is put together in its JSON form and read back by DeviceCard::fromJson, so it meets
    // that parser's rules. The find text becomes its "post", and the signed person card travels
    // along under "who".
    Json::Value wire = Json::Value::object();
    wire["v"] = 1;
    wire["id"] = DeviceIdentity::shortID(bytesOf(main->pub)).toStdString();
    wire["kind"] = std::string(rawValue(main->kind));
    wire["name"] = person->name.toStdString();
    wire["pub"] = Base64Url::encode(bytesOf(main->pub)).toStdString();
    wire["server"] = main->server->text().toStdString();
    wire["box"] = main->box->toStdString();
    wire["post"] = find->toStdString();
    wire["who"] = Json::toValue(Who::full(*bytes, *sig, proof));
    try {
        DeviceCard card = DeviceCard::fromJson(Json::dump(wire));
        if (!card.canReceive())
            return std::nullopt;
        // The finished card is tested once more, so the person it proves must hold the same name
        // after the conversion.
        const auto proven = card.provenPerson(trusting, now);
        if (!proven || proven->handle != handle)
            return std::nullopt;
        return card;
    } catch (const DeviceCardError&) {
        return std::nullopt;
    }
}

// A reply that fails foundCard's checks ends in notFound, just like a 404. The normalized name
// serves both the request and the comparison.
Task<NameDirectory::Found> NameDirectory::lookUp(QString handle, std::vector<QByteArray> trusting, WallTime now)
{
    const QString name = normalHandle(handle);
    const QByteArray body = co_await send(request("GET", u"/api/name", {RelayRequest::header("X-Pliv-Name", name)}));
    auto card = foundCard(body, name, trusting, now);
    if (!card)
        throw NameDirectoryError(Case::notFound);
    co_return Found{std::move(*card)};
}

Task<bool> NameDirectory::namesAvailable()
{
    try {
        const QByteArray body = co_await send(request("GET", u"/api/health", {}));
        if (const auto reply = RelayRequest::object(body)) {
            // Only a real boolean true counts: a missing "names", or a value such as 1, gives
            // false.
            const auto names = reply->find("names");
            co_return names != reply->end() && names->is_boolean() && names->get<bool>();
        }
    } catch (const std::exception&) {
    }
    co_return false;
}

} // namespace plivok
