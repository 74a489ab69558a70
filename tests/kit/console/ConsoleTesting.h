#pragma once

#include "base/Ed25519.h"
#include "kit/console/OperatorPrompt.h"
#include "kit/console/ReruvuSerwer.h"

#include "tests/platform/TestServer.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace plivok::test {

/// Answers each prompt with the next scripted secret, or a cancel when it holds nothing; counts them.
class ScriptedPrompt final : public OperatorPrompt {
public:
    void answer(std::optional<QByteArray> secret) { script_.push_back(std::move(secret)); }
    [[nodiscard]] int asked() const { return asked_; }
    [[nodiscard]] const std::vector<Ask>& kinds() const { return kinds_; }
    [[nodiscard]] const QString& lastReason() const { return reason_; }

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

    explicit ConsoleServer(QByteArray operatorKey = {});

    /// The next answers, in order; afterwards each request gets `standing`.
    void then(Reply reply);
    void always(Reply reply);
    /// The login's answer: a session for the operator the server knows.
    [[nodiscard]] static Reply loginAnswer(const std::string& session = "sesja-1");

    [[nodiscard]] ReruvuSerwer server(const QString& suffix = {}) const;
    [[nodiscard]] std::vector<Seen> seen() const;
    [[nodiscard]] std::size_t count() const;

private:
    void serve(const httplib::Request& request, httplib::Response& response);

    TestServer http_{TestServer::Kind::plain};
    Ed25519::PrivateKey key_ = Ed25519::PrivateKey::generate();
    QByteArray operatorKey_;
    mutable std::mutex lock_;
    QByteArray temporaryKey_;
    std::deque<Reply> script_;
    Reply standing_;
    std::vector<Seen> seen_;
};

} // namespace plivok::test
