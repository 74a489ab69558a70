/*
 * Plays the parts around the console's client: a key that signs or refuses as told, a prompt with
 * scripted answers, and a local HTTP server that checks signatures, records requests and signs its
 * replies. A test sets replies through route, then and always, runs the client and looks at seen.
 * Those calls and serve share their state under lock_, while MemoryKey and ScriptedPrompt take no
 * lock.
 */
#include "tests/kit/console/ConsoleTesting.h"

#include "base/Base64Url.h"
#include "base/P256.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

namespace plivok::test {

namespace {

QByteArray sha256Hex(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex();
}

// The statements as this test's own server reads the protocol, apart from the code under test.
QByteArray requestStatementOf(const httplib::Request& request, const std::string& identity)
{
    const auto target = request.target;
    const auto question = target.find('?');
    // A server mounted under a path of its own signs and checks only the console's part of it.
    auto path = target.substr(0, question);
    // "/panel/v1/x?a=1" gives the path "/v1/x" and the query "a=1". A target without "/v1/" leaves
    // an empty path, since erasing up to npos removes everything.
    path.erase(0, path.find("/v1/"));
    const auto query = question == std::string::npos ? std::string() : target.substr(question + 1);
    // A GET is signed over the hash of no bytes, whatever body it carries.
    const auto body = request.method == "GET" ? std::string() : request.body;
    const std::string text = "reruvu v1 zapytanie\n" + request.method + "\n" + path + "\n" + query + "\n"
                             + sha256Hex(body).toStdString() + "\n" + request.get_header_value("Reruvu-Czas") + "\n"
                             + request.get_header_value("Reruvu-Numer") + "\n" + identity;
    return QByteArray::fromStdString(text);
}

QByteArray responseStatementOf(const std::string& nonce, int status, const std::string& body)
{
    return QByteArray::fromStdString("reruvu v1 odpowiedz\n" + nonce + "\n" + std::to_string(status) + "\n")
           + sha256Hex(body);
}

} // namespace

// Counts a prompt as up for as long as the task that asked waits for it.
class MemoryKey::Shown {
public:
    explicit Shown(MemoryKey* key) : key_(key) { ++key_->shown; }
    // Moving empties the source, so a prompt handed from one holder to the next is counted down
    // once.
    Shown(Shown&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;
    Shown& operator=(Shown&&) = delete;
    ~Shown()
    {
        if (key_)
            --key_->shown;
    }

private:
    MemoryKey* key_;
};

// Each request is counted and recorded before anything can refuse it, so signatures counts the
// asking and made only the successes. refusal throws before the wait, whereas refuse and refuseFor
// are read after it, so a test can decide while the prompt is up.
Task<P256::Signature> MemoryKey::sign(QByteArray message, QString reason)
{
    ++signatures;
    reasons.push_back(reason);
    messages.push_back(message);
    if (refusal)
        throw KluczBlad(*refusal);
    if (hold)
        co_await suspend<void>([this](Completion<void> done) {
            waiting_.push_back(std::move(done));
            return Shown(this);
        });
    if (refuse || reason == refuseFor)
        throw KluczBlad(KluczBlad::Case::odmowa);
    ++made;
    co_return key.sign(message);
}

void MemoryKey::answerAll()
{
    // The list is emptied before the first task resumes, since that task may sign again and add to
    // waiting_; the new prompt then waits for the next answerAll.
    for (const auto& done : std::exchange(waiting_, {}))
        done.succeed();
}

QByteArray MemoryKey::pub() const
{
    const auto pub = key.publicKey();
    return {reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size())};
}

Task<std::optional<SecretBytes>> ScriptedPrompt::ask(Ask what, QString reason)
{
    ++asked_;
    kinds_.push_back(what);
    reason_ = std::move(reason);
    // Runs once the question is recorded but before the script is read, so what it changes in the
    // script still counts for this answer.
    if (whileAsked)
        whileAsked();
    std::optional<QByteArray> secret;
    if (!script_.empty()) {
        secret = std::move(script_.front());
        script_.pop_front();
    }
    if (!secret)
        co_return std::nullopt;
    co_return SecretBytes(*secret);
}

std::string ConsoleServer::Seen::header(const char* name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

// The routes are set before the start, so no request can arrive ahead of its handler.
ConsoleServer::ConsoleServer(QByteArray operatorKey) : operatorKey_(std::move(operatorKey))
{
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); };
    http_.routes().Get(".*", handler);
    http_.routes().Post(".*", handler);
    http_.start();
}

ConsoleServer::~ConsoleServer()
{
    {
        const std::lock_guard hold(lock_);
        // Lets a held request go before the members are destroyed; stopping_ also keeps it from
        // waiting should a prefix be set again.
        stopping_ = true;
        hold_.reset();
    }
    released_.notify_all();
}

void ConsoleServer::route(Route route)
{
    const std::lock_guard hold(lock_);
    route_ = std::move(route);
}

void ConsoleServer::hold(std::string prefix)
{
    const std::lock_guard hold(lock_);
    hold_ = std::move(prefix);
}

void ConsoleServer::release()
{
    {
        const std::lock_guard hold(lock_);
        hold_.reset();
    }
    released_.notify_all();
}

// Counts requests waiting right now, so a test can tell that one has arrived before it calls
// release.
std::size_t ConsoleServer::held() const
{
    const std::lock_guard hold(lock_);
    return held_;
}

void ConsoleServer::then(Reply reply)
{
    const std::lock_guard hold(lock_);
    script_.push_back(std::move(reply));
}

void ConsoleServer::always(Reply reply)
{
    const std::lock_guard hold(lock_);
    standing_ = std::move(reply);
}

ConsoleServer::Reply ConsoleServer::loginAnswer(const std::string& session)
{
    return {200,
            R"({"sesja":")" + session
                + R"(","ja":{"klucz_id":"0ED3A6AB957FF6F5","imie":"Ala","rola":"wlasciciel","urzadzenie":"biurko"},)"
                + R"("bez_ruchu":300,"serwer":"https://relay.example","prawa":{"teraz":"tak","dziennik":"tak"}})"};
}

// A suffix puts the server under a path of its own, which requestStatementOf cuts off again before
// checking.
ReruvuSerwer ConsoleServer::server(const QString& suffix) const
{
    const auto pub = key_.publicKey();
    return {*UrlText::parse(QString::fromUtf8(http_.url("")) + suffix),
            QByteArray(reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size()))};
}

std::vector<ConsoleServer::Seen> ConsoleServer::seen() const
{
    const std::lock_guard hold(lock_);
    return seen_;
}

std::size_t ConsoleServer::count() const
{
    const std::lock_guard hold(lock_);
    return seen_.size();
}

void ConsoleServer::serve(const httplib::Request& request, httplib::Response& response)
{
    std::unique_lock hold(lock_);
    Seen seen{request.method, request.target, request.headers, request.body};
    const bool login = request.has_header("Reruvu-Klucz");
    const auto identity = request.get_header_value(login ? "Reruvu-Klucz" : "Reruvu-Sesja");
    const auto signature = Base64Url::decode(QString::fromStdString(request.get_header_value("Reruvu-Podpis")));
    const auto signer = login ? operatorKey_ : temporaryKey_;
    // A bad or unreadable signature is only noted in seen; the request is still answered, and the
    // test judges it.
    seen.signatureValid = signature && P256::verify(signer, requestStatementOf(request, identity), *signature);
    // Only a login signed by the operator's key may replace the temporary key that later requests
    // are checked against. The parse does not throw, and a broken body is simply no object.
    if (login && seen.signatureValid) {
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_object() && body.contains("chwilowy") && body["chwilowy"].is_string())
            temporaryKey_ =
                Base64Url::decode(QString::fromStdString(body["chwilowy"].get<std::string>())).value_or(QByteArray());
    }
    // Recorded before the wait, so a held request already shows in seen.
    seen_.push_back(seen);
    if (hold_ && request.target.starts_with(*hold_)) {
        ++held_;
        // Waiting gives up the lock, so other requests and calls go on. Setting another prefix
        // does not free this request; only clearing it or stopping does.
        released_.wait(hold, [&] { return !hold_ || stopping_; });
        --held_;
    }

    Reply reply = standing_;
    // A route's answer comes first, then the queue, then the standing reply, and a routed request
    // leaves the queue untouched. The route runs under lock_, so it must not call this object's
    // locking methods.
    if (auto routed = route_ ? route_(seen) : std::nullopt) {
        reply = std::move(*routed);
    } else if (!script_.empty()) {
        reply = std::move(script_.front());
        script_.pop_front();
    }
    response.status = reply.status;
    response.set_content(reply.body, "application/json");
    const auto nonce = request.get_header_value("Reruvu-Numer");
    QByteArray statement;
    switch (reply.signing) {
    case Reply::Signing::none:
        return;
    case Reply::Signing::garbage:
        response.set_header("Reruvu-Odpowiedz", "%%%");
        return;
    case Reply::Signing::valid:
    case Reply::Signing::alteredBody:
        statement = responseStatementOf(nonce, reply.status, reply.body);
        break;
    case Reply::Signing::otherNonce:
        // The signature itself is sound but bound to another request's number, so only a client
        // that compares numbers notices.
        statement = responseStatementOf("AAAAAAAAAAAAAAAAAAAAAAAA", reply.status, reply.body);
        break;
    }
    // The statement was made over the body without the space. The JSON still reads the same, so
    // only the hash gives the change away.
    if (reply.signing == Reply::Signing::alteredBody)
        response.set_content(reply.body + " ", "application/json");
    const auto signed_ = key_.sign(statement);
    response.set_header("Reruvu-Odpowiedz", Base64Url::encode(std::span<const std::uint8_t>(signed_)).toStdString());
}

} // namespace plivok::test
