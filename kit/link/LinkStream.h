#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/TlsParameters.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QSocketNotifier;
struct ssl_st;

namespace plivok {

/// One TLS connection of the local link over a non-blocking TCP socket. Lives on the thread that made
/// it and never blocks that thread: every operation suspends the calling task until the socket is ready.
/// One reader and one writer may wait at the same time. Once it has failed or been cancelled, every
/// operation fails with PlivError.
class LinkStream {
public:
    enum class Role { accepting, dialling };

    /// Takes ownership of a connected socket.
    LinkStream(int socket, std::shared_ptr<const TlsParameters> parameters, Role role);
    ~LinkStream();
    LinkStream(const LinkStream&) = delete;
    LinkStream& operator=(const LinkStream&) = delete;

    /// Connects over TCP to a numeric IPv4 or IPv6 address within the link's connection timeout, then
    /// completes the handshake within `timeout`. With `interface` the connection may use that network
    /// interface and no other.
    static Task<std::unique_ptr<LinkStream>> dial(QString address, std::uint16_t port,
                                                  std::shared_ptr<const TlsParameters> parameters, Clock& clock,
                                                  Duration timeout, std::optional<QString> interface = {});

    /// Completes the handshake. PlivError: `timeout` when `timeout` passed first, `cancelled` when
    /// cancel() came first, `connectionFailed` for anything the peer or the network did.
    Task<void> startAndWaitUntilReady(Clock& clock, Duration timeout);

    struct Chunk {
        QByteArray bytes;
        bool complete = false; ///< the peer has finished sending
    };
    /// Between 1 and `maximum` bytes, or none with `complete` set.
    Task<Chunk> receiveChunk(qsizetype maximum);
    /// Reads at most `buffer.size()` bytes straight into it; 0 means the peer has finished sending.
    Task<qsizetype> receiveInto(std::span<char> buffer);
    /// What receiveInto would give without waiting; nothing when it would have to wait.
    [[nodiscard]] std::optional<qsizetype> receiveNow(std::span<char> buffer);
    /// Exactly `count` bytes. Nothing when the peer finished cleanly before the first of them and
    /// `endAllowed`; WireError::truncated when it finished anywhere else.
    Task<std::optional<QByteArray>> receive(qsizetype count, bool endAllowed);

    /// Returns once the network has taken the bytes and everything queued before them.
    Task<void> sendAsync(QByteArray bytes);
    /// Queues the bytes without waiting, so a peer that reads them only later never holds up the
    /// reader. A failure to send surfaces in the next operation.
    void post(QByteArrayView bytes);
    /// Sends everything queued, then closes the sending direction; receiving goes on.
    Task<void> finishSending();

    /// Ends the connection: pending and later operations fail, and the peer sees it closed.
    void cancel();
    [[nodiscard]] bool failed() const { return failure_ != nullptr; }
    /// Bytes posted or sent so far, and how many of them the network has taken.
    [[nodiscard]] std::uint64_t posted() const { return posted_; }
    [[nodiscard]] std::uint64_t taken() const { return written_; }
    [[nodiscard]] bool ready() const { return ready_; }

    /// The suite the handshake settled on; nothing before the handshake.
    [[nodiscard]] std::optional<std::uint16_t> cipherSuite() const;
    /// The identity of the pre-shared key the handshake settled on; nothing before the handshake.
    [[nodiscard]] std::optional<QByteArray> keyIdentity() const;
    /// The name of the network interface that carries the connection.
    [[nodiscard]] std::optional<QString> interfaceName() const;

private:
    enum class Want { read, write };
    Task<void> wait(Want want);
    void onReadable();
    void onWritable();
    void flush();
    void fail(std::exception_ptr error);
    [[noreturn]] void failFromTls(int result, const char* doing);
    void rethrowIfFailed() const;
    void settleDrained();

    int socket_ = -1;
    std::shared_ptr<const TlsParameters> parameters_;
    ssl_st* ssl_ = nullptr;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    Completion<void> readWaiter_;
    Completion<void> writeWaiter_;
    bool ready_ = false;
    std::exception_ptr failure_;

    // Outgoing bytes: `writing_` is what the library was last asked to write and must be offered again
    // unchanged; `queued_` came later.
    QByteArray writing_;
    QByteArray queued_;
    bool flushWantsRead_ = false;
    std::uint64_t posted_ = 0;
    std::uint64_t written_ = 0;
    std::vector<std::pair<std::uint64_t, Completion<void>>> drainWaiters_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace plivok
