/*
 * Carries the console's signed exchange with its server: login, session requests and logout all
 * pass through send, which signs the request, posts it and checks the signature on the reply. A
 * login fills the session token and the temporary key, the state that session requests read and
 * logout clears. What send returns is only proven to come from the server; decodeAnswer then turns
 * it into a record or, by way of refusal, into an error to throw.
 */
#include "kit/console/ReruvuKlient.h"

#include "base/Base64Url.h"
#include "base/Strings.h"
#include "kit/console/ReruvuKlucz.h"
#include "platform/HttpError.h"

#include <cmath>

namespace plivok {

namespace {

// The key comes in by value, so the task owns a share of it and can still sign after the session
// has dropped its own.
Task<P256::Signature> signStatement(std::shared_ptr<const P256::PrivateKey> key, QByteArray statement)
{
    co_return key->sign(statement);
}

Task<P256::Signature> signWithOperatorKey(ReruvuKlucz klucz, QByteArray statement)
{
    co_return co_await klucz.sign(std::move(statement), tx("otworzyć Reruvu"));
}

// JSON has no words for these numbers: a body holding one is no body at all.
void refuseUnwritable(const Json::Value& value)
{
    // Checks numbers at every depth, since is_structured covers both objects and arrays: {"a": [1,
    // NaN]} is refused at its second element.
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw JsonError(JsonError::Case::unencodable, {}, QStringLiteral("not a finite number"));
    if (value.is_structured())
        for (const auto& item : value)
            refuseUnwritable(item);
}

} // namespace

ReruvuKlient::ReruvuKlient(ReruvuSerwer serwer, HttpClient& http, Clock& clock)
    : serwer_(std::move(serwer)), http_(http), clock_(clock)
{
}

ReruvuKlient::Signer ReruvuKlient::signerOf(std::shared_ptr<const P256::PrivateKey> key)
{
    return [key = std::move(key)](QByteArray statement) { return signStatement(key, std::move(statement)); };
}

ReruvuKlient::Session ReruvuKlient::session() const
{
    if (!sesja_ || !chwilowy_)
        throw ReruvuBlad(ReruvuBlad::Case::zamkniete);
    // The signer gets its own copy of the key, so a request already under way can finish signing
    // after logout has emptied chwilowy_.
    return {*sesja_, signerOf(std::make_shared<const P256::PrivateKey>(chwilowy_->copy()))};
}

Task<RwWejscie> ReruvuKlient::login(const ReruvuKlucz& klucz)
{
    // This part runs during the call itself, not when the task is awaited, so klucz need not
    // outlive the call: the signer takes a copy.
    auto temporary = std::make_shared<const P256::PrivateKey>(P256::PrivateKey::generate());
    const Json::Value body = {
        {"chwilowy", Base64Url::encode(std::span<const std::uint8_t>(temporary->publicKey())).toStdString()}};
    Signer signer = [klucz](QByteArray statement) { return signWithOperatorKey(klucz, std::move(statement)); };
    // The coroutine lambda captures nothing and takes everything as parameters. Parameters are
    // kept in the coroutine's frame, while captures would be gone with the lambda at the end of
    // this statement.
    return [](ReruvuKlient* self, QString identity, QByteArray body, Signer signer,
              std::shared_ptr<const P256::PrivateKey> temporary) -> Task<RwWejscie> {
        const auto answer = co_await self->send("POST", "/v1/wejscie", {}, std::move(body), std::move(identity),
                                                "Reruvu-Klucz", std::move(signer));
        // A refused or unreadable answer throws here, before either session field is touched. The
        // two fields are then set with no await between them, so they change together.
        auto wejscie = decodeAnswer<RwWejscie>(answer.status, answer.body);
        self->sesja_ = wejscie.sesja;
        self->chwilowy_ = std::move(temporary);
        co_return wejscie;
    }(this, reruvuKeyId(klucz.pub()), Json::dump(body), std::move(signer), std::move(temporary));
}

Task<ReruvuKlient::Answer> ReruvuKlient::send(QByteArray method, QString path, ReruvuQuery query, QByteArray body,
                                              QString identity, QByteArray identityHeader, Signer signer)
{
    // The statement is made before body is moved into the request, and its time and nonce are the
    // ones sent in the headers. The nonce is needed again below to check the answer.
    const auto statement = requestStatement(method, path, query, body, clock_.now(), reruvuNonce(), identity);
    const auto signature = co_await signer(statement.bytes);

    QString address = serwer_.url.text();
    // The path brings its own leading slash: a server text ending in "//" joined with
    // "/v1/wejscie" keeps just one.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    address += path;
    if (const auto canonical = canonicalQuery(query); !canonical.isEmpty())
        address += QLatin1Char('?') + canonical;
    if (!UrlText::parse(address))
        throw ReruvuBlad(ReruvuBlad::Case::zle);

    HttpRequest request;
    request.method = method;
    request.url = address.toUtf8();
    request.headers = {
        {identityHeader, identity.toUtf8()},
        {"Reruvu-Czas", statement.time.toLatin1()},
        {"Reruvu-Numer", statement.nonce.toLatin1()},
        {"Reruvu-Podpis", Base64Url::encode(std::span<const std::uint8_t>(signature)).toLatin1()},
    };
    if (method != "GET") {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::move(body);
    }
    request.idleTimeout = silence;
    request.connectTimeout = silence;
    request.totalTimeout = whole;
    request.replyLimit = largestAnswer;
    // The link admits plain http only to this computer itself; the transport enforces the same.
    request.allowPlainLoopback = true;

    const auto key = serwer_.klucz;
    HttpResponse response;
    try {
        response = co_await http_.send(std::move(request));
    } catch (const HttpError& error) {
        // A token or path that could split a header, or a URL the transport will not take, never left.
        if (error.code() == HttpError::Code::badRequest)
            throw ReruvuBlad(ReruvuBlad::Case::zle);
        throw ReruvuBlad::siec(QString::fromUtf8(error.what()));
    }

    const auto header = response.header("Reruvu-Odpowiedz");
    const auto signatureOfAnswer = header ? decodeServerSignature(*header) : std::nullopt;
    // The signed statement binds the answer to this request's nonce, so a valid reply to another
    // request does not pass, nor does one whose status or body was changed. A 404 without a valid
    // signature becomes nieMa; a signed 404 is returned like any other answer and judged by
    // decodeAnswer.
    if (!signatureOfAnswer
        || !serverSignatureValid(key, *signatureOfAnswer,
                                 responseStatement(statement.nonce, response.status, response.body)))
        throw ReruvuBlad(response.status == 404 ? ReruvuBlad::Case::nieMa : ReruvuBlad::Case::podpisSerwera);
    co_return Answer{response.status, std::move(response.body)};
}

Task<void> ReruvuKlient::logout()
{
    // Forgotten before anything is sent, so no request of this session goes out after it.
    auto token = std::exchange(sesja_, std::nullopt);
    auto key = std::exchange(chwilowy_, nullptr);
    if (!token || !key)
        co_return;
    try {
        co_await send("POST", "/v1/wyjscie", {}, "{}", *token, "Reruvu-Sesja", signerOf(std::move(key)));
    } catch (const std::exception&) {
        // The server forgets the session on its own; nothing here depends on its answer.
    }
}

ReruvuBlad ReruvuKlient::refusal(int status, QByteArrayView body)
{
    // Broken JSON, a value that is not an object, a missing or non-string "blad" and an unknown
    // code all end in inny(status): a 403 with the body [] gives inny(403).
    try {
        const auto value = Json::parse(body);
        if (value.is_object()) {
            const auto code = value.find("blad");
            if (code != value.end() && code->is_string())
                if (const auto which = ReruvuBlad::fromCode(QString::fromStdString(code->get<std::string>())))
                    return ReruvuBlad(*which);
        }
    } catch (const JsonError&) {
    }
    return ReruvuBlad::inny(status);
}

QByteArray ReruvuKlient::serialise(const std::map<QString, Json::Value>& body)
{
    // Starting from an object makes an empty map go out as {} and not as null.
    Json::Value object = Json::Value::object();
    for (const auto& [key, value] : body) {
        refuseUnwritable(value);
        object[key.toStdString()] = value;
    }
    return Json::dump(object, {.sortedKeys = true});
}

QThreadPool& ReruvuKlient::decoding()
{
    // One thread of its own: every thread that allocates keeps an allocator arena of its own.
    static QThreadPool* pool = keptPool(QStringLiteral("ReruvuKlient"), 1);
    return *pool;
}

} // namespace plivok
