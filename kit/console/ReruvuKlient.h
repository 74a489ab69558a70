#pragma once

#include "base/Await.h"
#include "base/Clock.h"
#include "base/Json.h"
#include "base/P256.h"
#include "base/Task.h"
#include "kit/console/ReruvuBlad.h"
#include "kit/console/ReruvuSerwer.h"
#include "kit/console/ReruvuSigning.h"
#include "kit/console/RwJson.h"
#include "kit/console/RwWejscie.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace plivok {

class ReruvuKlucz;

/// The console's one way to its server: one client serves one server and one session. The login is
/// signed by the operator key; every later request by a temporary key made for the session, which
/// never leaves memory. Every answer, whatever its status, must carry the server's signature over the
/// request's nonce, its status and its body as received; one that does not is never read.
///
/// Requests go out once, are never retried, and fail with ReruvuBlad or the operator key's KluczBlad.
/// The client must outlive the tasks it gives.
class ReruvuKlient {
public:
    /// Signs a request statement: a raw 64-byte P-256 signature.
    using Signer = std::function<Task<P256::Signature>(QByteArray statement)>;

    /// A signed answer: its status is not judged yet.
    struct Answer {
        int status = 0;
        QByteArray body;
    };

    /// Nothing moved for this long: the request fails with siec.
    static constexpr Duration silence = std::chrono::seconds{20};
    /// The longest any request may take.
    static constexpr Duration whole = std::chrono::seconds{60};
    /// The largest answer read.
    static constexpr qint64 largestAnswer = 16 << 20;
    /// Answers of a read this large or larger are decoded away from the calling thread.
    static constexpr qint64 largeAnswer = 32 << 10;

    /// `http` and `clock` must outlive the client; `clock` gives the time that requests are signed with.
    ReruvuKlient(ReruvuSerwer serwer, HttpClient& http, Clock& clock);
    /// One object is one session: it is never copied, and requests in flight refer to it.
    ReruvuKlient(const ReruvuKlient&) = delete;
    ReruvuKlient& operator=(const ReruvuKlient&) = delete;

    [[nodiscard]] const ReruvuSerwer& serwer() const { return serwer_; }
    /// The session token, from a successful login until the logout.
    [[nodiscard]] const std::optional<QString>& sesja() const { return sesja_; }

    /// Logs in with the operator key, which prompts once. Only a successful login keeps the session.
    [[nodiscard]] Task<RwWejscie> login(const ReruvuKlucz& klucz);

    /// Signs and sends one request, and gives its answer once the server's signature holds. A GET carries
    /// no body; any other method carries `body` as JSON.
    [[nodiscard]] Task<Answer> send(QByteArray method, QString path, ReruvuQuery query, QByteArray body,
                                    QString identity, QByteArray identityHeader, Signer signer);

    /// A read of the open session, as the record `T`; `std::optional<R>` takes a JSON null as no record.
    template <class T>
    [[nodiscard]] Task<T> get(QString path, ReruvuQuery query = {});

    /// A command of the open session. The body goes out as compact JSON with its keys sorted, and those
    /// very bytes are signed. A body that JSON cannot hold fails with JsonError before anything else.
    template <class T>
    [[nodiscard]] Task<T> post(QString path, std::map<QString, Json::Value> body);

    /// A 200 as the record `T` (inny(-1) when it does not read); any other status as the refusal that
    /// its "blad" names, else inny(status).
    template <class T>
    [[nodiscard]] static T decodeAnswer(int status, QByteArrayView body);

    /// Ends the session on the server if it can, and forgets it at once. Never fails.
    [[nodiscard]] Task<void> logout();

private:
    struct Session {
        QString token;
        Signer signer;
    };
    /// The session's token and a signer over a copy of its key; zamkniete without a session.
    [[nodiscard]] Session session() const;
    [[nodiscard]] static Signer signerOf(std::shared_ptr<const P256::PrivateKey> key);
    [[nodiscard]] static ReruvuBlad refusal(int status, QByteArrayView body);
    [[nodiscard]] static QByteArray serialise(const std::map<QString, Json::Value>& body);
    /// The one thread that large answers are decoded on.
    [[nodiscard]] static QThreadPool& decoding();

    ReruvuSerwer serwer_;
    HttpClient& http_;
    Clock& clock_;
    std::optional<QString> sesja_;
    std::shared_ptr<const P256::PrivateKey> chwilowy_;
};

template <class T>
Task<T> ReruvuKlient::get(QString path, ReruvuQuery query)
{
    auto session = this->session();
    auto answer = co_await send("GET", std::move(path), std::move(query), {}, std::move(session.token), "Reruvu-Sesja",
                                std::move(session.signer));
    // A screen's records with their charts take long enough to read that the windows would stall.
    if (answer.body.size() >= largeAnswer)
        co_return co_await offThread(
            [answer = std::move(answer)] { return decodeAnswer<T>(answer.status, answer.body); }, &decoding());
    co_return decodeAnswer<T>(answer.status, answer.body);
}

template <class T>
Task<T> ReruvuKlient::post(QString path, std::map<QString, Json::Value> body)
{
    auto bytes = serialise(body);
    auto session = this->session();
    const auto answer = co_await send("POST", std::move(path), {}, std::move(bytes), std::move(session.token),
                                      "Reruvu-Sesja", std::move(session.signer));
    co_return decodeAnswer<T>(answer.status, answer.body);
}

template <class T>
T ReruvuKlient::decodeAnswer(int status, QByteArrayView body)
{
    if (status != 200)
        throw refusal(status, body);
    try {
        return Json::fromValue<T>(Json::parse(body, rwJsonOptions()), rwJsonOptions());
    } catch (const std::exception&) {
        throw ReruvuBlad::inny(-1); // whatever did not read, the record is not there
    }
}

} // namespace plivok
