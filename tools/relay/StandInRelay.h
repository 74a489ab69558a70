#pragma once

#include "base/Ed25519.h"
#include "tools/relay/RelayFaults.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace plivok {

/// A stand-in for the relay service and its name directory, for tests and the demo; no production
/// server. It speaks HTTPS only, on loopback only, keeps its records in memory and streams objects
/// to files in its data folder, so no object is ever held in memory whole.
class StandInRelay {
public:
    struct Options {
        std::filesystem::path data;        ///< objects go under data/objects
        std::filesystem::path certificate; ///< PEM chain of the server
        std::filesystem::path key;         ///< PEM private key of the server
        int port = 0;                      ///< 0 lets the system choose
        /// How long an empty listing is held open before it is answered empty.
        std::chrono::milliseconds listingWait{25'000};
        std::size_t boxLimit = 500;                       ///< undelivered parcels a mailbox holds
        std::int64_t objectLimit = std::int64_t(4) << 30; ///< bytes of one object
        std::int64_t parcelLifetime = 604'800;            ///< seconds a parcel is kept
        /// The 32-byte seed of the name directory's signing key; a fresh key when absent.
        std::optional<std::vector<std::uint8_t>> nameSeed;
        /// Told of every delivery receipt once it is recorded, with the delivery's id and its result; on
        /// a serving thread.
        std::function<void(const std::string& delivery, const std::string& result)> receipt;
    };

    explicit StandInRelay(Options options);
    ~StandInRelay();
    StandInRelay(const StandInRelay&) = delete;
    StandInRelay& operator=(const StandInRelay&) = delete;

    /// Serves from threads of its own until stop(); returns the port it listens on.
    int start();
    /// Releases held listings and waits for the serving threads.
    void stop();

    [[nodiscard]] int port() const { return port_; }
    /// "https://127.0.0.1:<port>"
    [[nodiscard]] std::string url() const;
    /// The name directory's public key in base64url, as the application's setting takes it.
    [[nodiscard]] std::string nameKey() const;

    /// A new account and its bearer token, without the challenge and attestation round.
    [[nodiscard]] std::string addAccount();
    /// A pending claim on a web share, as a browser would file it; its id.
    std::string addClaim(const std::string& share, const std::string& pub, const std::string& browser,
                         const std::string& os, const std::optional<std::string>& salt = std::nullopt);
    /// The share's lifetime ends now: it, its objects and its delivery answer as expired.
    void expireShare(const std::string& share);
    void expireDelivery(const std::string& delivery);
    /// What the relay holds of an object, for tests.
    [[nodiscard]] std::optional<std::int64_t> received(const std::string& share, int object);
    /// The file that holds an object's bytes as they came.
    [[nodiscard]] std::filesystem::path objectFile(const std::string& share, int object) const
    {
        return objectPath(share, object);
    }
    /// The sender's key and the wrapped share key with which a claim was approved, as sent.
    [[nodiscard]] std::optional<std::pair<std::string, std::string>> claimAnswer(const std::string& share,
                                                                                 const std::string& claim);

    RelayFaults& faults() { return faults_; }

private:
    struct Box {
        std::string key, ownPost, account;
        std::optional<std::string> pushHandle;
    };
    struct Poster {
        std::string box, kind;
        std::optional<std::int64_t> expiresAt;
    };
    struct Part {
        std::optional<std::int64_t> size;
        std::int64_t received = 0;
        bool writing = false;
    };
    struct Claim {
        std::string id, pub, browser, os;
        std::optional<std::string> salt;
        double createdAt = 0;
        bool answered = false;
        std::optional<std::pair<std::string, std::string>> approval;
    };
    struct Share {
        std::string code, upload, account, delivery;
        std::optional<std::int64_t> bytes;
        std::int64_t expiresAt = 0;
        std::optional<std::int64_t> ttl, opensAt;
        std::vector<Part> parts;
        bool password = false, ask = false;
        std::vector<Claim> claims;
    };
    struct Delivery {
        std::string box, share, from, sealed, state;
        std::int64_t seq = 0;
        double postedAt = 0;
        std::optional<std::string> via, activity;
    };
    struct Name {
        std::string card, sig, find;
        std::vector<std::uint8_t> person;
        std::int64_t seq = 0;
    };

    using Request = httplib::Request;
    using Response = httplib::Response;

    void routes();
    void names();
    void objects();

    // Checks that answer the request themselves when they fail; the caller then returns.
    bool account(const Request& request, Response& response, std::string* token = nullptr);
    const Box* box(const Request& request, Response& response, std::string* id = nullptr);
    Share* share(const Request& request, Response& response, std::string* id = nullptr);
    bool mayWrite(const Request& request, Response& response, const Share& share);

    std::string newToken();
    [[nodiscard]] bool expired(const Share& share) const;
    void dropShare(const std::string& id);
    [[nodiscard]] std::filesystem::path objectPath(const std::string& share, int object) const;
    [[nodiscard]] static double now();

    Options options_;
    Ed25519::PrivateKey nameKey_;
    RelayFaults faults_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;

    std::mutex lock_;
    std::condition_variable arrived_;
    bool stopping_ = false;
    std::int64_t seq_ = 0;
    std::map<std::string, std::string> tokens_; // bearer token to device id
    std::set<std::string> challenges_;
    std::map<std::string, Box> boxes_;
    std::map<std::string, Poster> posters_;
    std::map<std::string, Share> shares_;
    std::map<std::string, Delivery> deliveries_;
    std::map<std::string, Name> names_;
};

} // namespace plivok
