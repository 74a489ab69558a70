// The yardstick of the link benchmark: the plainest loop that moves a file over TLS 1.2 with an external
// pre-shared key and the link's suite. The server fills a large buffer from the connection and writes it
// to the file; the client reads the file in large blocks and sends them. The client first says how many
// bytes follow, and the server answers one byte once the file is closed, so the client's run covers the
// whole transfer.
//
//   plivok-bench-tls server KEYFILE OUTFILE      prints its loopback port, takes one connection
//   plivok-bench-tls client PORT KEYFILE INFILE

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The pre-shared key authenticates both ends in this suite, so no certificate is loaded.
constexpr const char* suite = "ECDHE-PSK-CHACHA20-POLY1305";
constexpr const char* identity = "bench";
// One MiB, which fits the int lengths that SSL_read and SSL_write take.
constexpr std::size_t block = 1 << 20;
// Both key callbacks read this, so readKey has to run before the handshake.
std::string psk;

// _Exit runs no destructors and flushes no streams, hence the explicit flush of all streams first.
[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "plivok-bench-tls: %s\n", what);
    ERR_print_errors_fp(stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}

unsigned serverKey(SSL*, const char* offered, unsigned char* key, unsigned maxLength)
{
    // Returning 0 means that there is no key, and the handshake fails.
    if (offered == nullptr || std::strcmp(offered, identity) != 0 || psk.size() > maxLength)
        return 0;
    std::copy(psk.begin(), psk.end(), key);
    return unsigned(psk.size());
}

unsigned clientKey(SSL*, const char*, char* offered, unsigned maxIdentity, unsigned char* key, unsigned maxLength)
{
    // Equality is refused too, because the terminator needs room: "bench" takes 6 bytes.
    if (std::strlen(identity) >= maxIdentity || psk.size() > maxLength)
        return 0;
    std::copy_n(identity, std::strlen(identity) + 1, offered);
    std::copy(psk.begin(), psk.end(), key);
    return unsigned(psk.size());
}

SSL_CTX* context(bool server)
{
    SSL_CTX* made = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
    // Both bounds are set to TLS 1.2 because TLS 1.3 doesn't take its suites from this cipher
    // list.
    if (made == nullptr || !SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION)
        || !SSL_CTX_set_max_proto_version(made, TLS1_2_VERSION) || !SSL_CTX_set_cipher_list(made, suite))
        die("no context");
    if (server)
        SSL_CTX_set_psk_server_callback(made, serverKey);
    else
        SSL_CTX_set_psk_client_callback(made, clientKey);
    return made;
}

void sendAll(SSL* ssl, const char* data, std::size_t length)
{
    // On a blocking socket without partial writes enabled, SSL_write returns success only when
    // everything is written, so a different count is a failure. Zero bytes are skipped, since
    // OpenSSL leaves that call undefined.
    if (length > 0 && SSL_write(ssl, data, int(length)) != int(length))
        die("write to the connection");
}

// Fills `into` from the connection; fewer bytes only at the end of the stream.
std::size_t receive(SSL* ssl, char* into, std::size_t want)
{
    std::size_t got = 0;
    while (got < want) {
        // One call gives at most one TLS record, 16 KiB of data, so filling a whole block takes at
        // least 64 calls.
        const int n = SSL_read(ssl, into + got, int(want - got));
        // The end of the stream and an error look the same here; callers judge by the count they
        // get.
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    return got;
}

int serve(const char* output)
{
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0)
        die("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at zero, so the system picks a free one, and getsockname then writes it
    // into the address.
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listening, 1) != 0
        || ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        die("cannot listen");
    // Printed only after listen, so a client started on seeing the port can connect at once. The
    // flush matters when stdout is a pipe, which is buffered.
    std::printf("%u\n", unsigned(ntohs(address.sin_port)));
    std::fflush(stdout);
    const int connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        die("accept");
    ::close(listening);
    // Without this a short last piece or the one-byte answer could be held back while earlier data
    // awaits acknowledgement.
    const int one = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    SSL_CTX* ctx = context(true);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, connection);
    if (SSL_accept(ssl) != 1)
        die("handshake");
    // Travels as raw bytes in the machine's own order, which works because both ends run on one
    // machine.
    std::uint64_t remaining = 0;
    if (receive(ssl, reinterpret_cast<char*>(&remaining), sizeof remaining) != sizeof remaining)
        die("no length");
    const int file = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        die("cannot open the output");
    std::vector<char> buffer(block);
    while (remaining > 0) {
        // Never asks for more than was announced: the client keeps the connection open while it
        // waits for the answer, so a larger request would leave both sides waiting. For 2.5 MiB
        // the requests are 1, 1 and 0.5 MiB.
        const std::size_t got = receive(ssl, buffer.data(), std::size_t(std::min<std::uint64_t>(remaining, block)));
        if (got == 0)
            die("cut short");
        // write may take only part of the data, so the rest is offered again from where it
        // stopped.
        for (std::size_t done = 0; done < got;) {
            const ssize_t n = ::write(file, buffer.data() + done, got - done);
            if (n <= 0)
                die("write to the file");
            done += std::size_t(n);
        }
        remaining -= got;
    }
    // Closing can still report a write error, so it comes before the answer. The data is then with
    // the kernel, not necessarily on the disk.
    if (::close(file) != 0)
        die("close the output");
    sendAll(ssl, "k", 1);
    // Called once, this sends the closing notice without waiting for the peer's.
    SSL_shutdown(ssl);
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ::close(connection);
    return 0;
}

int call(int port, const char* input)
{
    const int file = ::open(input, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        die("cannot open the input");
    // The server counts down from this size, so the input must not change during the run. The
    // offset then goes back to the start for reading.
    const off_t size = ::lseek(file, 0, SEEK_END);
    ::lseek(file, 0, SEEK_SET);
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0)
        die("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        die("connect");
    const int one = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    SSL_CTX* ctx = context(false);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, connection);
    if (SSL_connect(ssl) != 1)
        die("handshake");
    const std::uint64_t length = std::uint64_t(size);
    sendAll(ssl, reinterpret_cast<const char*>(&length), sizeof length);
    std::vector<char> buffer(block);
    for (;;) {
        const ssize_t n = ::read(file, buffer.data(), buffer.size());
        if (n < 0)
            die("read the input");
        if (n == 0)
            break;
        sendAll(ssl, buffer.data(), std::size_t(n));
    }
    char answer = 0;
    // Blocks until the server has closed its file, so the process can't finish successfully before
    // the transfer has.
    if (receive(ssl, &answer, 1) != 1 || answer != 'k')
        die("no answer");
    SSL_shutdown(ssl);
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ::close(connection);
    ::close(file);
    return 0;
}

void readKey(const char* file)
{
    std::ifstream in(file, std::ios::binary);
    // The bytes are taken as they are, so a trailing newline is part of the key. A file that can't
    // be opened leaves the key empty and is refused below.
    psk.assign(std::istreambuf_iterator<char>(in), {});
    if (psk.empty() || psk.size() > 64)
        die("the key file must hold 1 to 64 bytes");
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "server" && argc == 4) {
        readKey(argv[2]);
        return serve(argv[3]);
    }
    if (mode == "client" && argc == 5) {
        readKey(argv[3]);
        return call(std::atoi(argv[2]), argv[4]);
    }
    std::fprintf(stderr, "usage: plivok-bench-tls server KEYFILE OUTFILE | client PORT KEYFILE INFILE\n");
    // Wrong usage exits with 2, failures in die with 1.
    return 2;
}
