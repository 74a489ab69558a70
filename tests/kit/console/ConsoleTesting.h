#pragma once

#include "base/Await.h"
#include "base/Ed25519.h"
#include "base/P256.h"
#include "kit/console/OperatorKey.h"
#include "kit/console/OperatorPrompt.h"
#include "kit/console/ReruvuSerwer.h"

#include "tests/platform/TestServer.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plivok::test {

/// Signs in memory and counts its signatures, standing in for the operator's chip.
class MemoryKey final : public OperatorKey {
public:
    Task<P256::Signature> sign(QByteArray message, QString reason) override;
    [[nodiscard]] QByteArray pub() const;

    P256::PrivateKey key = P256::PrivateKey::generate();
    int signatures = 0;
    bool refuse = false;
    /// Refuses every signature with this error, after its prompt; a cancel when none is given.
    std::optional<KluczBlad::Case> refusal;
    /// Refuses only the prompts that give this reason.
    std::optional<QString> refuseFor;
    std::vector<QString> reasons;
    std::vector<QByteArray> messages;
    /// While true, every prompt waits, as one that nobody has answered yet, until answerAll().
    bool hold = false;
    /// Prompts up now: asked, and neither answered nor given up by the task that asked.
    int shown = 0;
    /// Signatures made: prompts answered and not refused.
    int made = 0;
    /// Answers every prompt that is up.
    void answerAll();

private:
    class Shown;
    std::vector<Completion<void>> waiting_;
};

/// Answers each prompt with the next scripted secret, or a cancel when it holds nothing; counts them.
class ScriptedPrompt final : public OperatorPrompt {
public:
    void answer(std::optional<QByteArray> secret) { script_.push_back(std::move(secret)); }
    [[nodiscard]] int asked() const { return asked_; }
    [[nodiscard]] const std::vector<Ask>& kinds() const { return kinds_; }
    [[nodiscard]] const QString& lastReason() const { return reason_; }
    /// Runs at every ask before it is answered: what happens while the prompt is up.
    std::function<void()> whileAsked;

    Task<std::optional<SecretBytes>> ask(Ask what, QString reason) override;

private:
    std::deque<std::optional<QByteArray>> script_;
    std::vector<Ask> kinds_;
    QString reason_;
    int asked_ = 0;
};

/// A console server on loopback http. It checks each request's signature over the statement it builds
/// from the request as received: the login against the operator key it knows, later requests against
/// the temporary key that the login named. It signs every answer with its own Ed25519 key, unless a
/// reply says otherwise.
class ConsoleServer {
public:
    struct Seen {
        std::string method;
        std::string target;
        httplib::Headers headers;
        std::string body;
        bool signatureValid = false;

        [[nodiscard]] std::string header(const char* name) const;
        [[nodiscard]] bool has(const char* name) const { return headers.count(name) > 0; }
    };

    struct Reply {
        int status = 200;
        std::string body = "{}";
        enum class Signing { valid, none, otherNonce, alteredBody, garbage } signing = Signing::valid;
    };

    /// Answers a request itself, or gives nothing to leave it to the script.
    using Route = std::function<std::optional<Reply>(const Seen&)>;

    explicit ConsoleServer(QByteArray operatorKey = {});
    ~ConsoleServer();

    /// The next answers, in order; afterwards each request gets `standing`.
    void then(Reply reply);
    void always(Reply reply);
    /// The login's answer: a session for the operator the server knows.
    [[nodiscard]] static Reply loginAnswer(const std::string& session = "sesja-1");
    /// Consulted before the script, for every request.
    void route(Route route);
    /// Requests whose target begins with `prefix` get no answer until release().
    void hold(std::string prefix);
    void release();
    /// How many requests wait for release().
    [[nodiscard]] std::size_t held() const;
    /// The server's own key, which signs its answers and, in tests, its audit chain.
    [[nodiscard]] const Ed25519::PrivateKey& key() const { return key_; }

    [[nodiscard]] ReruvuSerwer server(const QString& suffix = {}) const;
    [[nodiscard]] std::vector<Seen> seen() const;
    [[nodiscard]] std::size_t count() const;

private:
    void serve(const httplib::Request& request, httplib::Response& response);

    TestServer http_{TestServer::Kind::plain};
    Ed25519::PrivateKey key_ = Ed25519::PrivateKey::generate();
    QByteArray operatorKey_;
    mutable std::mutex lock_;
    std::condition_variable released_;
    Route route_;
    std::optional<std::string> hold_;
    std::size_t held_ = 0;
    bool stopping_ = false;
    QByteArray temporaryKey_;
    std::deque<Reply> script_;
    Reply standing_;
    std::vector<Seen> seen_;
};

} // namespace plivok::test
