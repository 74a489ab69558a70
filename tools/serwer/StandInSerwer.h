#pragma once

#include "base/Clock.h"
#include "tools/serwer/SerwerFaults.h"
#include "tools/serwer/SerwerQuery.h"
#include "tools/serwer/SerwerSamples.h"
#include "tools/serwer/SerwerStan.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace plivok {

/// A stand-in console server for tests and trials of the console; no production server. It serves
/// loopback only, over HTTPS with a certificate it is given or over plain HTTP, checks every request's
/// statement and signature, signs every answer with its Ed25519 key but the login of a key it does not
/// know (an unsigned 404, as a console server answers it), keeps operators, sessions, the doors, the
/// audit log and commands in its state folder, and answers the statistics and moderation reads with the
/// sample records of a fixtures folder.
class StandInSerwer {
public:
    struct Options {
        std::filesystem::path stan;     ///< the state folder
        std::filesystem::path fixtures; ///< sample answers, one JSON file per endpoint or variant
        /// PEM files of the server's certificate and key; plain HTTP when both are empty.
        std::filesystem::path certificate, key;
        int port = 0;          ///< 0 lets the system choose
        double bezRuchu = 900; ///< seconds a session may stay idle; announced at login
        double window = 300;   ///< how far a request's time may be from the server's, seconds
        std::string relay = "https://relay.plivok.invalid"; ///< the relay service's address, for commands
        std::int64_t page = 50;                             ///< audit entries per page of the chain
        Clock* clock = nullptr;                             ///< the server's time; the system's when none
        /// The rights that every login is given, in place of those of the operator's role.
        std::optional<SerwerStan::Doc> prawa;
    };

    explicit StandInSerwer(Options options);
    ~StandInSerwer();
    StandInSerwer(const StandInSerwer&) = delete;
    StandInSerwer& operator=(const StandInSerwer&) = delete;

    /// Serves from threads of its own until stop(); returns the port.
    int start();
    void stop();

    /// "https://127.0.0.1:<port>", or http when it serves plain HTTP.
    [[nodiscard]] std::string url() const;
    /// The console link that proposes this server: vesmarick://reruvu?u=…&s=…
    [[nodiscard]] std::string link() const;
    /// The raw 32-byte Ed25519 key that signs every answer.
    [[nodiscard]] QByteArray publicKey() const;
    /// That key's id, as the console's connection view shows it.
    [[nodiscard]] QString keyId() const;

    [[nodiscard]] SerwerStan& stan() { return stan_; }
    SerwerFaults& faults() { return faults_; }
    /// From now on the reads of `endpoint` ("naduzycia" …) that name no variant of their own answer with
    /// this variant of its sample; an empty one goes back to the plain sample.
    void useSample(const std::string& endpoint, const std::string& variant);

    /// From now on every answer of the statistics or moderation read `endpoint` ("teraz", "maszyna" …)
    /// is its sample with `change` made to it: how a test or a picture puts the records it needs on the
    /// server. A later seed of the same read takes the place of the earlier one.
    void seed(const std::string& endpoint, std::function<void(SerwerStan::Doc& record)> change);

private:
    using Request = httplib::Request;
    using Response = httplib::Response;
    using Doc = SerwerStan::Doc;
    using Answer = SerwerQuery::Answer;
    struct Signed {
        int status = 0;
        std::string body, signature;
    };

    void serve(const Request& request, Response& response);
    Answer handle(const Request& request, const std::string& path, const std::string& nonce);
    Answer login(const Request& request, const QByteArray& statementOf, const QByteArray& signature);
    Answer session(const Request& request, const std::string& path, const QByteArray& signature,
                   const std::function<QByteArray(const QString& identity)>& statement);
    Answer route(Doc& state, Doc& person, const Request& request, const std::string& path);
    Answer read(const Doc& person, const std::string& path, const Request& request);
    [[nodiscard]] double now() const;

    Options options_;
    SystemClock systemClock_;
    Clock& clock_;
    SerwerStan stan_;
    SerwerFaults faults_;
    SerwerSamples samples_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    std::mutex lock_;
    std::map<std::string, double> nonces_; // nonce to the time it was seen
    std::map<std::string, Signed> last_;   // the last answer of each path, for replays
};

} // namespace plivok
