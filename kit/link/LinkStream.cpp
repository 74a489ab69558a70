/*
 * Runs TLS over a non-blocking socket by trying each library call first and, when it reports that
 * it needs the socket, parking the task until a Qt notifier fires and then trying again. Reads go
 * straight to the caller's buffer, while writes pass through two byte queues that flush() drains,
 * with running totals telling senders when their bytes are out. The first failure is kept in
 * `failure_`, wakes the waiting tasks and is rethrown by later operations. Resuming a task may
 * destroy the stream, so code that touches members afterwards first checks a copy of `alive_`.
 */
#include "kit/link/LinkStream.h"

#include "base/Await.h"
#include "base/SystemError.h"
#include "kit/link/PlivError.h"
#include "kit/link/WireError.h"

#include <QSocketNotifier>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plivok {

namespace {

// Without TCP_NODELAY a small frame could be held back until earlier data is acknowledged.
// Keepalive probes let an idle connection notice a peer that vanished without closing.
void tuneSocket(int socket)
{
    const int on = 1;
    const int idle = int(TlsParameters::keepaliveIdle.count());
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
}

// Takes the oldest entry of the thread's OpenSSL error queue and drops the rest, so that no
// leftover is blamed on a later call. Empty when the queue held nothing.
QString libraryError()
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return {};
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

std::exception_ptr failure(PlivError::Case which, QString detail = {})
{
    return std::make_exception_ptr(PlivError(which, std::move(detail)));
}

// The local address as IPv4 when it is an IPv4 address mapped into IPv6.
sockaddr_storage plainAddress(const sockaddr_storage& address)
{
    if (address.ss_family != AF_INET6)
        return address;
    const auto& six = reinterpret_cast<const sockaddr_in6&>(address);
    if (!IN6_IS_ADDR_V4MAPPED(&six.sin6_addr))
        return address;
    sockaddr_storage four{};
    auto& out = reinterpret_cast<sockaddr_in&>(four);
    out.sin_family = AF_INET;
    // A mapped address is a 12-byte prefix followed by the four IPv4 bytes, already in network
    // order. The interface list gives IPv4 addresses as AF_INET, so the mapped form would match
    // none of them.
    std::memcpy(&out.sin_addr, six.sin6_addr.s6_addr + 12, 4);
    return four;
}

// Compares the address bytes only, never the port. An interface entry may carry no address at all,
// hence the null check.
bool sameHost(const sockaddr_storage& local, const sockaddr* candidate)
{
    if (candidate == nullptr || candidate->sa_family != local.ss_family)
        return false;
    if (local.ss_family == AF_INET)
        return std::memcmp(&reinterpret_cast<const sockaddr_in&>(local).sin_addr,
                           &reinterpret_cast<const sockaddr_in*>(candidate)->sin_addr, sizeof(in_addr))
               == 0;
    if (local.ss_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(local).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(candidate)->sin6_addr, sizeof(in6_addr))
               == 0;
    return false;
}

} // namespace

LinkStream::LinkStream(int socket, std::shared_ptr<const TlsParameters> parameters, Role role)
    : socket_(socket), parameters_(std::move(parameters))
{
    tuneSocket(socket_);
    ssl_ = SSL_new(role == Role::accepting ? parameters_->serverContext() : parameters_->clientContext());
    // The destructor does not run when a constructor throws, so the socket has to be closed here.
    if (ssl_ == nullptr) {
        ::close(socket_);
        throw std::bad_alloc();
    }
    SSL_set_fd(ssl_, socket_);
    if (role == Role::accepting)
        SSL_set_accept_state(ssl_);
    else
        SSL_set_connect_state(ssl_);
    readNotifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read);
    writeNotifier_ = new QSocketNotifier(socket_, QSocketNotifier::Write);
    // Notifiers start enabled. An idle socket is nearly always writable, so a write notifier left
    // on would fire without pause; each is switched on only while something waits for it.
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    QObject::connect(readNotifier_, &QSocketNotifier::activated, readNotifier_, [this] { onReadable(); });
    QObject::connect(writeNotifier_, &QSocketNotifier::activated, writeNotifier_, [this] { onWritable(); });
}

// Timers and suspended member calls hold copies of `alive_`; clearing it tells them not to touch
// this object again.
LinkStream::~LinkStream()
{
    *alive_ = false;
    // Either notifier may be in the middle of its own signal: the stream can end inside it.
    for (QSocketNotifier* notifier : {readNotifier_, writeNotifier_}) {
        notifier->setEnabled(false);
        QObject::disconnect(notifier, nullptr, nullptr, nullptr);
        notifier->deleteLater();
    }
    // SSL_set_fd leaves the descriptor with its caller, so freeing the TLS object does not close
    // the socket and it is closed separately.
    SSL_free(ssl_);
    ::close(socket_);
}

Task<std::unique_ptr<LinkStream>> LinkStream::dial(QString address, std::uint16_t port,
                                                   std::shared_ptr<const TlsParameters> parameters, Clock& clock,
                                                   Duration timeout, std::optional<QString> interface)
{
    addrinfo hints{};
    // Numeric only: a name lookup could block the thread.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const auto service = std::to_string(port);
    if (::getaddrinfo(address.toUtf8().constData(), service.c_str(), &hints, &found) != 0 || found == nullptr)
        throw PlivError::connectionFailed(QStringLiteral("not an address: %1").arg(address));
    sockaddr_storage target{};
    const socklen_t targetSize = found->ai_addrlen;
    // Copied out so that the list can be freed before the first suspension.
    std::memcpy(&target, found->ai_addr, found->ai_addrlen);
    const int family = found->ai_family;
    ::freeaddrinfo(found);

    const int socket = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        throw PlivError::connectionFailed(systemErrorText(errno));
    // From here the stream owns the socket, so every later throw closes it through the destructor.
    auto stream = std::make_unique<LinkStream>(socket, std::move(parameters), Role::dialling);
    if (interface) {
        const QByteArray name = interface->toLocal8Bit();
        // Has to precede connect(), which picks the route and the local address.
        if (::setsockopt(socket, SOL_SOCKET, SO_BINDTODEVICE, name.constData(), socklen_t(name.size())) != 0)
            throw PlivError::connectionFailed(
                QStringLiteral("interface %1: %2").arg(*interface, systemErrorText(errno)));
    }
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&target), targetSize) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect; anything else is final.
        if (errno != EINPROGRESS)
            throw PlivError::connectionFailed(systemErrorText(errno));
        LinkStream* raw = stream.get();
        // This limit covers the TCP connect alone; the handshake below gets its own `timeout`. The
        // callback checks `alive` before it uses the raw pointer.
        Timer limit = clock.after(std::chrono::duration_cast<Duration>(TlsParameters::connectionTimeout),
                                  [raw, alive = raw->alive_] {
                                      if (*alive)
                                          raw->fail(failure(PlivError::Case::timeout));
                                  });
        // The socket turns writable when the attempt ends, whether it succeeded or not, so
        // SO_ERROR has to be read to tell which.
        co_await stream->wait(Want::write);
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0)
            throw PlivError::connectionFailed(systemErrorText(error));
    }
    co_await stream->startAndWaitUntilReady(clock, timeout);
    co_return stream;
}

Task<void> LinkStream::startAndWaitUntilReady(Clock& clock, Duration timeout)
{
    // fail() only records the error here; the first pass of the loop throws it.
    if (!parameters_->usable())
        fail(failure(PlivError::Case::connectionFailed, QStringLiteral("no cipher suite in common")));
    Timer limit = clock.after(timeout, [this, alive = alive_] {
        if (*alive && !ready_)
            fail(failure(PlivError::Case::timeout));
    });
    // Each pass continues the handshake where it stopped. A timeout or cancel() that comes during
    // a wait resumes the task with the failure, which leaves the loop as an exception.
    for (;;) {
        rethrowIfFailed();
        ERR_clear_error();
        const int result = SSL_do_handshake(ssl_);
        if (result == 1) {
            ready_ = true;
            co_return;
        }
        const int error = SSL_get_error(ssl_, result);
        if (error == SSL_ERROR_WANT_READ)
            co_await wait(Want::read);
        else if (error == SSL_ERROR_WANT_WRITE)
            co_await wait(Want::write);
        else
            failFromTls(error, "handshake");
    }
}

// There is one slot per direction, so a second task waiting in the same direction would overwrite
// the first. Being woken promises no data: callers loop and try their TLS call again.
Task<void> LinkStream::wait(Want want)
{
    co_await suspend<void>([this, want](Completion<void> done) {
        if (want == Want::read) {
            readWaiter_ = std::move(done);
            readNotifier_->setEnabled(true);
        } else {
            writeWaiter_ = std::move(done);
            writeNotifier_->setEnabled(true);
        }
    });
    rethrowIfFailed();
}

void LinkStream::onReadable()
{
    // The notifier keeps firing as long as unread data is there, so it is switched off until
    // someone asks again.
    readNotifier_->setEnabled(false);
    const auto alive = alive_;
    // TLS may need to read before it can go on writing; the stalled flush is then resumed from the
    // read side, ahead of the waiting reader.
    if (flushWantsRead_) {
        flushWantsRead_ = false;
        flush();
        if (!*alive)
            return;
    }
    // The slot is emptied before the task resumes, because the task may wait again at once and
    // fill it, or destroy the stream.
    std::exchange(readWaiter_, {}).succeed();
}

void LinkStream::onWritable()
{
    writeNotifier_->setEnabled(false);
    const auto alive = alive_;
    // Queued bytes go out first; the waiter here is a handshake or a shutdown that wanted to
    // write.
    if (!writing_.isEmpty() || !queued_.isEmpty()) {
        flush();
        if (!*alive)
            return;
    }
    std::exchange(writeWaiter_, {}).succeed();
}

// The read is tried before any wait because the library may already hold decrypted bytes, for
// which the socket would never signal. The caller's buffer must stay valid until the task ends.
Task<qsizetype> LinkStream::receiveInto(std::span<char> buffer)
{
    for (;;) {
        rethrowIfFailed();
        // SSL_get_error also looks at the thread's error queue, so a stale entry from another
        // connection could make a plain "try again" look fatal.
        ERR_clear_error();
        std::size_t got = 0;
        const int result = SSL_read_ex(ssl_, buffer.data(), buffer.size(), &got);
        if (result == 1)
            co_return qsizetype(got);
        const int error = SSL_get_error(ssl_, result);
        // Without a close_notify an end of stream is still an end: the framing tells a cut item apart.
        if (error == SSL_ERROR_ZERO_RETURN)
            co_return 0;
        if (error == SSL_ERROR_WANT_READ)
            co_await wait(Want::read);
        else if (error == SSL_ERROR_WANT_WRITE)
            co_await wait(Want::write);
        else
            failFromTls(error, "read");
    }
}

std::optional<qsizetype> LinkStream::receiveNow(std::span<char> buffer)
{
    rethrowIfFailed();
    ERR_clear_error();
    std::size_t got = 0;
    const int result = SSL_read_ex(ssl_, buffer.data(), buffer.size(), &got);
    if (result == 1)
        return qsizetype(got);
    const int error = SSL_get_error(ssl_, result);
    if (error == SSL_ERROR_ZERO_RETURN)
        return 0;
    // Arms no notifier and leaves the waiters alone; the caller decides how to wait.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
        return std::nullopt;
    failFromTls(error, "read");
}

Task<LinkStream::Chunk> LinkStream::receiveChunk(qsizetype maximum)
{
    // At least one byte of room, since a result of 0 has to mean the end. If 300 bytes arrive for
    // a `maximum` of 4096, the chunk is cut to 300 and `complete` stays false.
    QByteArray bytes(std::max<qsizetype>(maximum, 1), Qt::Uninitialized);
    const qsizetype got = co_await receiveInto(std::span<char>(bytes.data(), std::size_t(bytes.size())));
    bytes.truncate(got);
    co_return Chunk{std::move(bytes), got == 0};
}

// With `count` 4, an end before the first byte gives nothing if `endAllowed`, while an end after 2
// bytes throws. A `count` of 0 returns empty without reading.
Task<std::optional<QByteArray>> LinkStream::receive(qsizetype count, bool endAllowed)
{
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype have = 0;
    while (have < count) {
        const qsizetype got = co_await receiveInto(std::span<char>(bytes.data() + have, std::size_t(count - have)));
        if (got == 0) {
            if (have == 0 && endAllowed)
                co_return std::nullopt;
            throw WireError(WireError::Case::truncated);
        }
        have += got;
    }
    co_return bytes;
}

void LinkStream::post(QByteArrayView bytes)
{
    if (failure_ || bytes.isEmpty())
        return;
    // Appended to `queued_` and never to `writing_`, which may be in the middle of a retry.
    // `posted_` has to grow before the flush, as it is the total that senders wait for.
    queued_ += bytes;
    posted_ += std::uint64_t(bytes.size());
    flush();
}

Task<void> LinkStream::sendAsync(QByteArray bytes)
{
    rethrowIfFailed();
    post(bytes);
    // The target is a position in the whole outgoing stream. With 100 bytes posted and 60 written,
    // a call with 50 bytes waits until `written_` reaches 150.
    const std::uint64_t target = posted_;
    if (written_ < target && !failure_)
        co_await suspend<void>(
            [this, target](Completion<void> done) { drainWaiters_.emplace_back(target, std::move(done)); });
    rethrowIfFailed();
}

Task<void> LinkStream::finishSending()
{
    // An empty send adds nothing, but still waits for all that was posted before it.
    co_await sendAsync({});
    for (;;) {
        rethrowIfFailed();
        ERR_clear_error();
        const int result = SSL_shutdown(ssl_);
        // 0 means that our close_notify is out and the peer's has not come yet, which is enough to
        // close one direction.
        if (result >= 0)
            break;
        const int error = SSL_get_error(ssl_, result);
        if (error == SSL_ERROR_WANT_WRITE)
            co_await wait(Want::write);
        else if (error == SSL_ERROR_WANT_READ)
            co_await wait(Want::read);
        else
            failFromTls(error, "close");
    }
    ::shutdown(socket_, SHUT_WR);
}

// Writes until both queues are empty or the socket stalls. On a stall it arms a notifier and
// returns, and onReadable() or onWritable() calls it again. Drain waiters are settled only once
// everything is out, not after each write.
void LinkStream::flush()
{
    while (!failure_) {
        if (writing_.isEmpty()) {
            if (queued_.isEmpty())
                break;
            // Everything posted during the last write goes out as one buffer, and `queued_` is
            // left empty.
            writing_.swap(queued_);
        }
        ERR_clear_error();
        std::size_t sent = 0;
        const int result = SSL_write_ex(ssl_, writing_.constData(), std::size_t(writing_.size()), &sent);
        if (result == 1) {
            written_ += sent;
            writing_.remove(0, qsizetype(sent));
            continue;
        }
        const int error = SSL_get_error(ssl_, result);
        if (error == SSL_ERROR_WANT_WRITE) {
            writeNotifier_->setEnabled(true);
            return;
        }
        // `flushWantsRead_` makes onReadable() resume this write; without it the event would only
        // wake a reader.
        if (error == SSL_ERROR_WANT_READ) {
            flushWantsRead_ = true;
            readNotifier_->setEnabled(true);
            return;
        }
        QString detail = error == SSL_ERROR_SYSCALL ? systemErrorText(errno) : libraryError();
        fail(failure(PlivError::Case::connectionFailed, QStringLiteral("write: %1").arg(detail)));
        return;
    }
    settleDrained();
}

void LinkStream::settleDrained()
{
    const auto alive = alive_;
    while (*alive) {
        // Searched afresh on each turn, because the resumed task may add waiters and so invalidate
        // iterators. The entry is erased before its task runs, so it cannot be completed twice.
        auto due = std::ranges::find_if(drainWaiters_, [&](const auto& waiter) { return waiter.first <= written_; });
        if (due == drainWaiters_.end())
            return;
        auto done = std::move(due->second);
        drainWaiters_.erase(due);
        done.succeed();
    }
}

void LinkStream::cancel()
{
    // Callers can tell giving up during the connect or handshake from ending a working connection:
    // only the former has the case `cancelled`.
    fail(ready_ ? failure(PlivError::Case::connectionFailed, QStringLiteral("cancelled"))
                : failure(PlivError::Case::cancelled));
}

void LinkStream::fail(std::exception_ptr error)
{
    // The first error wins: the read and write errors that follow the shutdown below do not
    // replace it.
    if (failure_)
        return;
    failure_ = std::move(error);
    readNotifier_->setEnabled(false);
    writeNotifier_->setEnabled(false);
    ::shutdown(socket_, SHUT_RDWR);
    // The waiters move into locals before any of them resumes, since a resumed task may start new
    // operations or destroy the stream.
    const auto alive = alive_;
    auto read = std::exchange(readWaiter_, {});
    auto write = std::exchange(writeWaiter_, {});
    auto drains = std::exchange(drainWaiters_, {});
    read.fail(failure_);
    if (!*alive)
        return;
    write.fail(failure_);
    for (auto& [target, done] : drains) {
        if (!*alive)
            return;
        done.fail(failure_);
    }
}

void LinkStream::failFromTls(int result, const char* doing)
{
    QString detail;
    if (result == SSL_ERROR_SYSCALL) {
        // Saved first, because the calls below may change errno.
        const int code = errno;
        detail = libraryError();
        if (detail.isEmpty())
            detail = code == 0 ? QStringLiteral("connection closed") : systemErrorText(code);
    } else {
        detail = libraryError();
        if (detail.isEmpty())
            detail = QStringLiteral("TLS error %1").arg(result);
    }
    fail(failure(PlivError::Case::connectionFailed, QStringLiteral("%1: %2").arg(QLatin1String(doing), detail)));
    std::rethrow_exception(failure_);
}

void LinkStream::rethrowIfFailed() const
{
    if (failure_)
        std::rethrow_exception(failure_);
}

std::optional<std::uint16_t> LinkStream::cipherSuite() const
{
    if (!ready_)
        return std::nullopt;
    // The protocol id is the suite's two-byte number in the TLS standard, such as 0x1301 for
    // TLS_AES_128_GCM_SHA256.
    const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl_);
    if (cipher == nullptr)
        return std::nullopt;
    return std::uint16_t(SSL_CIPHER_get_protocol_id(cipher));
}

std::optional<QByteArray> LinkStream::keyIdentity() const
{
    if (!ready_)
        return std::nullopt;
    // The pointer belongs to the TLS object, so the text is copied. It is null when no pre-shared
    // key was used.
    const char* identity = SSL_get_psk_identity(ssl_);
    if (identity == nullptr)
        return std::nullopt;
    return QByteArray(identity);
}

// Looks up the socket's local address among the addresses of the interfaces; the first match gives
// the name. Nothing when a system call fails or no interface has that address.
std::optional<QString> LinkStream::interfaceName() const
{
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return std::nullopt;
    local = plainAddress(local);
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<QString> name;
    for (ifaddrs* entry = list; entry != nullptr && !name; entry = entry->ifa_next)
        if (sameHost(local, entry->ifa_addr) && entry->ifa_name != nullptr)
            name = QString::fromLocal8Bit(entry->ifa_name);
    ::freeifaddrs(list);
    return name;
}

} // namespace plivok
