/*
 * Makes test certificates with the openssl command and serves HTTP or HTTPS with them on a
 * loopback port. The constructor asks for the certificates whatever the kind, so the trust
 * variables are set for a plain server too. It also binds the port, so url() is usable before
 * start(), which runs the listening thread; the destructor stops the server and joins that thread.
 */
#include "tests/platform/TestServer.h"

#include "tests/support/TempHome.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace plivok::test {

namespace {

// The arguments reach the shell as they are, so paths in them must hold no spaces or shell
// characters. The output is thrown away; the exception carries the arguments instead.
void openssl(const std::string& arguments)
{
    const auto command = "openssl " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("openssl failed: " + arguments);
}

Certificates make()
{
    const auto folder = home() / "certificates";
    std::filesystem::create_directories(folder);
    const auto at = [&](const char* name) { return (folder / name).string(); };
    Certificates made{folder / "authority.pem", folder / "server.pem", folder / "server.key", folder / "stranger.pem",
                      folder / "stranger.key"};
    const std::string curve = "-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes ";
    openssl("req -x509 " + curve + "-days 2 -subj /CN=Plivok-test-authority -keyout " + at("authority.key") + " -out "
            + made.authority.string());
    openssl("req " + curve + "-subj /CN=127.0.0.1 -keyout " + made.serverKey.string() + " -out " + at("server.csr"));
    // The request carries just a common name; the names that clients compare with the host are
    // added here, when the authority signs.
    std::ofstream(at("names.ext")) << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    openssl("x509 -req -days 2 -in " + at("server.csr") + " -CA " + made.authority.string() + " -CAkey "
            + at("authority.key") + " -CAcreateserial -extfile " + at("names.ext") + " -out "
            + made.serverCertificate.string());
    // Bears the same address as the real server's certificate, so a client that refuses it does so
    // for its unknown issuer and not for a wrong name.
    openssl("req -x509 " + curve + "-days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout "
            + made.strangerKey.string() + " -out " + made.strangerCertificate.string());
    ::setenv("SSL_CERT_FILE", made.authority.c_str(), 1);
    ::setenv("SSL_CERT_DIR", folder.c_str(), 1); // holds no hashed names: nothing more is trusted
    return made;
}

} // namespace

const Certificates& certificates()
{
    // Made once per process, on first use. Should make() throw, the next call tries again.
    static const Certificates made = make();
    return made;
}

TestServer::TestServer(Kind kind) : tls_(kind != Kind::plain)
{
    const auto& made = certificates();
    if (kind == Kind::tls)
        server_ = std::make_unique<httplib::SSLServer>(made.serverCertificate.c_str(), made.serverKey.c_str());
    else if (kind == Kind::stranger)
        server_ = std::make_unique<httplib::SSLServer>(made.strangerCertificate.c_str(), made.strangerKey.c_str());
    else
        server_ = std::make_unique<httplib::Server>();
    server_->set_keep_alive_max_count(1); // a kept connection would hold up stop() for seconds
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("no loopback port");
}

void TestServer::start()
{
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Returns only once the server runs, so a request or a stop() straight afterwards does not
    // come too early.
    while (!server_->is_running())
        std::this_thread::yield();
}

TestServer::~TestServer()
{
    server_->stop();
    // There is no thread to join if start() was not called.
    if (thread_.joinable())
        thread_.join();
}

QByteArray TestServer::url(const char* path, const char* host) const
{
    return QByteArray(tls_ ? "https://" : "http://") + host + ':' + QByteArray::number(port_) + path;
}

} // namespace plivok::test
