/*
 * Elects one process per name by an flock on a file, and lets later starts pass their links to the
 * holder over a local socket beside it. claimOrHandOver alternates between claim and handOver
 * until one settles it; on the holder's side listen, called after claim, lets accept parse each
 * message, answer with one byte and emit started. The lock, not the socket, decides who runs: a
 * leftover socket file means nothing while the lock is free. Release therefore gives up the socket
 * first and the lock last.
 */
#include "platform/desktop/SingleInstance.h"

#include "base/Log.h"
#include "base/SystemError.h"
#include "platform/Folders.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plivok {

namespace {

constexpr Log log{"instancja"};

// A hand-over is the links, each ended by a zero byte (which no argument can hold), after the total
// length in four big-endian bytes. The answer is one byte: taken, or refused for passing the limits.
constexpr char taken = 0x06;
constexpr char refusal = 0x15;

// The length counts the body only: one link "a" gives the bytes 00 00 00 02 61 00, and no links
// give four zero bytes, which still announce a start.
QByteArray frame(const QStringList& links)
{
    QByteArray body;
    for (const auto& link : links)
        body += link.toUtf8() + '\0';
    QByteArray out(4, '\0');
    const auto size = quint32(body.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char((size >> (24 - 8 * i)) & 0xff);
    return out + body;
}

bool sameUser(const QLocalSocket& socket)
{
    // The kernel, not the peer, supplies these credentials; a failed query counts as a different
    // user.
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
           && peer.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(std::filesystem::path folder, QObject* parent, std::string name)
    : QObject(parent), folder_(std::move(folder)), name_(std::move(name))
{
    Folders::ensurePrivate(folder_);
}

SingleInstance::~SingleInstance()
{
    release();
}

std::filesystem::path SingleInstance::runtimeFolder(const std::filesystem::path& fallback)
{
    if (const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"); runtime.startsWith('/'))
        return std::filesystem::path(runtime.toStdString()) / "Plivok";
    return fallback;
}

std::filesystem::path SingleInstance::socketPath() const
{
    return folder_ / (name_ + ".socket");
}

std::filesystem::path SingleInstance::lockPath() const
{
    return folder_ / (name_ + ".lock");
}

bool SingleInstance::claim()
{
    if (claimed())
        return true;
    const int fd = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        log.error("blokady nie da się otworzyć: %1", systemErrorText(errno));
        return false;
    }
    // The lock belongs to this open file description, so the descriptor must stay open as long as
    // the claim lasts; closing it is how release lets go.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lock_ = fd;
    return true;
}

void SingleInstance::listen()
{
    if (!claimed() || server_)
        return;
    // Whoever listened here before has gone with its lock, so its socket is stale.
    QLocalServer::removeServer(QString::fromStdString(socketPath().string()));
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(socketPath().string())))
        log.error("nie słucham kolejnych uruchomień: %1", server_->errorString());
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

bool SingleInstance::claimed() const
{
    return lock_ >= 0;
}

void SingleInstance::release()
{
    // Closing the server removes its socket file, so it must come before the unlock: afterwards a
    // new holder may already listen at the same path, and its socket file would be the one
    // deleted.
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (lock_ >= 0) {
        ::close(std::exchange(lock_, -1));
    }
}

bool SingleInstance::lockHeldElsewhere() const
{
    const int fd = ::open(lockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A shared request fails with EWOULDBLOCK while someone holds the exclusive lock; other errors
    // count as not held, and the close drops a shared lock that was granted.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool SingleInstance::answering() const
{
    if (!lockHeldElsewhere())
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath().string()));
    const bool connected = socket.waitForConnected(500);
    socket.abort();
    return connected;
}

void SingleInstance::accept()
{
    while (auto* socket = server_ ? server_->nextPendingConnection() : nullptr) {
        if (!sameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // One message may arrive over several readyRead signals, so its bytes and the refusal are
        // kept per connection between calls.
        auto buffer = std::make_shared<QByteArray>();
        auto refused = std::make_shared<bool>(false);
        // A hand-over past the limits is answered as refused. The rest of one too large to hold is read
        // and let go, so that its sender, still writing, comes to read the answer.
        const auto refuse = [socket, refused] {
            *refused = true;
            socket->write(&refusal, 1);
            socket->flush();
        };
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, refused, refuse] {
            if (*refused) {
                (void)socket->readAll();
                return;
            }
            *buffer += socket->readAll();
            if (buffer->size() < 4)
                return;
            quint32 size = 0;
            // Bytes 00 00 01 02 yield 258. The cast to quint8 keeps a byte above 7f from
            // sign-extending into the higher bits.
            for (int i = 0; i < 4; ++i)
                size = (size << 8) | quint8((*buffer)[i]);
            // Judged from the header alone, before the whole body is gathered; the connection
            // stays open so that the remainder can drain.
            if (size > largestMessage) {
                buffer->clear();
                refuse();
                return;
            }
            if (buffer->size() < qsizetype(size) + 4)
                return;
            const auto body = buffer->mid(4, size);
            QStringList links;
            if (!body.isEmpty()) {
                if (!body.endsWith('\0')) {
                    socket->abort();
                    socket->deleteLater();
                    return;
                }
                // Without the final zero chopped off, split would add an empty link at the end; a,
                // 0, b, 0 gives just a and b.
                for (const auto& piece : body.chopped(1).split('\0'))
                    links << QString::fromUtf8(piece);
            }
            if (links.size() > mostLinks) {
                refuse();
                socket->disconnectFromServer();
                return;
            }
            // The answer is queued before started is emitted, so it means that the links arrived,
            // not that they were acted on.
            socket->write(&taken, 1);
            socket->disconnectFromServer();
            emit started(links);
        });
    }
}

SingleInstance::Start SingleInstance::claimOrHandOver(const QStringList& links)
{
    // claim also fails when the lock file cannot be opened, and handOver may then find no holder
    // either; the bound of four rounds keeps that from looping for ever.
    for (int attempt = 0; !claim(); ++attempt) {
        switch (handOver(links)) {
        case HandOver::delivered:
            return Start::handedOver;
        case HandOver::refused:
            return Start::refused;
        case HandOver::noAnswer:
            return Start::noAnswer;
        case HandOver::noneRunning:
            if (attempt == 3)
                return Start::noAnswer;
            break;
        }
    }
    return Start::first;
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& links, std::chrono::milliseconds limit) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    // Clamped at zero, because Qt takes a negative wait as one without end.
    const auto left = [&] {
        return int(std::max<qint64>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    const auto message = frame(links);
    // The holder may have taken the lock and still be starting, not listening yet; try until the limit.
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath().string()));
        if (socket.waitForConnected(left())) {
            socket.write(message);
            if (socket.waitForBytesWritten(left())) {
                while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(left())) {
                }
                // A connection that closed without an answer leaves this at zero, which matches
                // neither code and falls through to the lock check and perhaps another try.
                char answer = 0;
                if (socket.read(&answer, 1) == 1 && answer == taken)
                    return HandOver::delivered;
                if (answer == refusal)
                    return HandOver::refused;
            }
        }
        if (!lockHeldElsewhere())
            return HandOver::noneRunning;
        if (left() == 0)
            return HandOver::noAnswer;
        QThread::msleep(20);
    }
}

} // namespace plivok
