/*
 * Opens an account in two POST requests: challenge() fetches bytes to attest, and
 * registerAccount() trades them, a key id and the attestation for a token. Both go through
 * textIn(), which sends the request and takes one text field from the JSON reply. Nothing is kept
 * between the calls, so the caller carries the challenge from one to the other.
 */
#include "kit/shares/PublicAccount.h"

#include "base/Base64Url.h"
#include "base/Sha256.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/RelayRequest.h"

namespace plivok {

namespace {

using Case = RelayAPIError::Case;

// The status alone decides, and the body goes unread: 410 becomes `gone`, while 503 falls to the
// default and keeps its number.
RelayAPIError refusal(int status, QByteArrayView)
{
    switch (status) {
    case 404:
        return RelayAPIError(Case::notFound);
    case 410:
        return RelayAPIError(Case::gone);
    case 429:
        return RelayAPIError(Case::rateLimited);
    default:
        return RelayAPIError::server(status);
    }
}

Task<QString> textIn(HttpClient& http, HttpRequest request, const char* key)
{
    const HttpResponse response = co_await RelayRequest::exchange(http, std::move(request), &refusal);
    const auto body = RelayRequest::object(response.body);
    // A body that is no object and a field that yields no text both end as nullopt, so one check
    // covers them.
    auto text = body ? RelayRequest::text(*body, key) : std::nullopt;
    if (!text)
        throw RelayAPIError(Case::invalidResponse);
    co_return *std::move(text);
}

} // namespace

Task<QByteArray> PublicAccount::challenge(UrlText server, HttpClient& http)
{
    const QString text = co_await textIn(
        http, RelayRequest::make("POST", server, u"/api/account/challenge", {}, Json::Value::object()), "challenge");
    // The strict reader takes exactly one text per byte string, so a padded or re-encoded form is refused.
    const auto bytes = Base64Url::decode(text, challengeSize);
    if (!bytes)
        throw RelayAPIError(Case::invalidResponse);
    co_return *bytes;
}

Task<RelayAccount> PublicAccount::registerAccount(UrlText server, QByteArray challenge, QString keyID,
                                                  QByteArray attestation, HttpClient& http)
{
    const Json::Value body = {{"challenge", Base64Url::encode(challenge).toStdString()},
                              {"key_id", keyID.toStdString()},
                              {"attestation", Base64Url::encodeStandard(attestation).toStdString()}};
    QString token = co_await textIn(http, RelayRequest::make("POST", server, u"/api/account", {}, body), "token");
    // textIn() only proves that the field is there, so an empty token has to be refused here.
    if (token.isEmpty())
        throw RelayAPIError(Case::invalidResponse);
    co_return RelayAccount{std::move(server), std::move(token)};
}

QByteArray PublicAccount::digest(QByteArrayView bytes)
{
    const auto hash = Sha256::hash(bytes);
    // The constructor copies the bytes, so the result outlives the local hash.
    return {reinterpret_cast<const char*>(hash.data()), qsizetype(hash.size())};
}

} // namespace plivok
