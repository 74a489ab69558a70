#pragma once

#include <QByteArray>

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <thread>

namespace plivok::test {

/// A throw-away certificate authority and the certificates it signed, made with the openssl command in
/// the private home. The first call also points SSL_CERT_FILE at the authority, so that clients made
/// afterwards trust it and nothing else of the machine's.
struct Certificates {
    std::filesystem::path authority;
    std::filesystem::path serverCertificate, serverKey;
    std::filesystem::path strangerCertificate, strangerKey; // self-signed, trusted by nobody
};
const Certificates& certificates();

/// An HTTP server on a free loopback port, serving from its own threads until it is destroyed.
class TestServer {
public:
    enum class Kind { tls, stranger, plain };
    explicit TestServer(Kind kind = Kind::tls);
    ~TestServer();

    httplib::Server& routes() { return *server_; }
    [[nodiscard]] int port() const { return port_; }
    /// "https://127.0.0.1:<port>" followed by `path` (http for a plain server).
    [[nodiscard]] QByteArray url(const char* path, const char* host = "127.0.0.1") const;
    /// Starts serving; call after the routes are set.
    void start();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool tls_;
};

} // namespace plivok::test
