#pragma once

// The listener's working parts, private to kit/link. Everything here lives on the listener's thread.

#include "kit/link/LinkStream.h"
#include "kit/link/PlivListener.h"
#include "kit/link/TimerPool.h"

#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace plivok {

class Advertiser;

/// The listener's thread and its event loop. It is joined, not merely waited for: only a join returns
/// after the thread's own per-thread state (OpenSSL's random generators and error queue among it) is gone,
/// and only a join orders the thread's last steps before what the owner does next.
class ListenerThread {
public:
    explicit ListenerThread(const QString& name);
    /// Ends the loop if it still runs, runs what was left to delete, and joins.
    ~ListenerThread();
    ListenerThread(const ListenerThread&) = delete;
    ListenerThread& operator=(const ListenerThread&) = delete;

    [[nodiscard]] QThread* thread() const { return thread_; }
    /// Runs `work` on the thread, later; false, and nothing runs, once its loop has ended. Any thread.
    bool post(std::function<void()> work);
    /// Ends the loop once what is posted before has run. Any thread.
    void quit();
    /// The loop has ended: what is left of the thread is its own exit.
    [[nodiscard]] bool finished() const;

private:
    QThread* thread_ = nullptr;
    mutable std::mutex lock_;
    /// None once the loop has ended.
    QEventLoop* loop_ = nullptr;
    bool done_ = false;
    std::thread worker_;
};

struct PlivListener::Shared {
    mutable std::mutex lock;
    bool stopped = false;
    std::set<std::uint64_t> open;
    std::uint64_t nextId = 0;
    /// Set on the listener's thread when the core is deleted, and read only there.
    bool coreGone = false;
};

class ListenerCore : public QObject {
public:
    /// `onIdle` hears, once, that the core was shut down and its last session has ended.
    ListenerCore(PlivListener::Setup setup, Clock& clock, std::shared_ptr<PlivListener::Shared> shared,
                 std::function<void(ListenerCore*)> onIdle);
    ~ListenerCore() override;

    std::uint16_t open(std::optional<QString> serviceName, std::optional<TxtRecord> txt,
                       std::function<void(bool)> onAdvertised, std::function<void(QString)> onFailure);
    void shutDown(const std::set<std::uint64_t>& cancel);

private:
    struct Session;
    struct Held {
        std::filesystem::path file;
        Uptime releasedAt{};
        std::optional<CapsuleTerm> term;
    };

    struct Live {
        LinkStream* stream = nullptr;
        Session* session = nullptr;
    };

    void accept(int socket);
    void announce(const ReceiveProgress& progress) const;
    void idleIfDone();
    /// Hands the item over and waits for the receiver; a cut that comes meanwhile waits for the
    /// acknowledgement, which passed() then gives way to.
    Task<std::optional<std::filesystem::path>> handOver(Session& session, ReceivedItem item);
    static void passed(Session& session);

    /// `peer` is the connection's address, counted among the handshakes in progress until its own ends.
    Task<void> session(std::unique_ptr<LinkStream> stream, std::uint64_t id, std::string peer);
    void handshakeEnded(const std::string& peer);
    Task<void> items(LinkStream& stream, Session& session);
    Task<void> textItem(LinkStream& stream, Session& session, ItemHeader header);
    Task<void> fileItem(LinkStream& stream, Session& session, ItemHeader header);
    Task<void> requestItem(LinkStream& stream, Session& session, ItemHeader header);
    Task<void> heldItem(LinkStream& stream, Session& session);
    void acknowledge(LinkStream& stream, Session& session, const ItemHeader& header, std::optional<Uptime> released);

    Task<std::filesystem::path> receiveBody(LinkStream& stream, Session& session, ItemHeader header);
    Task<Held> receiveHeld(LinkStream& stream, Session& session, ItemHeader header);
    /// Exactly `count` bytes, each wait for them bounded by `limit`.
    Task<std::optional<QByteArray>> receiveGuarded(LinkStream& stream, qsizetype count, bool endAllowed,
                                                   Duration limit);

    PlivListener::Setup setup_;
    TimerPool clock_;
    std::shared_ptr<PlivListener::Shared> shared_;
    std::shared_ptr<const TlsParameters> tls_;
    std::vector<int> sockets_;
    std::vector<QSocketNotifier*> acceptors_;
    std::function<void(QString)> onFailure_;
    std::function<void(bool)> onAdvertised_;
    std::optional<bool> advertised_;
    std::unique_ptr<Advertiser> advertiser_;
    std::map<std::uint64_t, Live> live_;
    std::size_t handshakes_ = 0;
    std::map<std::string, std::size_t, std::less<>> handshakesFrom_;
    std::function<void(ListenerCore*)> onIdle_;
    bool shutDown_ = false;
    Timer resumeAccepting_;
    Scope scope_;
};

struct ListenerCore::Session {
    explicit Session(TimerPool& clock)
        : tracker([&clock] { return std::chrono::duration<double>(clock.uptime()).count(); })
    {
    }

    TransferStats stats;
    std::optional<Uptime> start;
    ReceiveTracker tracker;
    std::vector<std::filesystem::path> attachments;
    /// The identity of the key the phone opened the connection with.
    QByteArray keyIdentity;
    int items = 0;
    std::uint64_t bytes = 0;
    /// Acknowledgements queued but not yet taken by the network, oldest first: where each one ends in
    /// the outgoing bytes, and the statistics as they stood before its item was counted.
    struct Unsent {
        std::uint64_t through = 0;
        TransferStats before;
    };
    std::deque<Unsent> unsent;
    bool ready = false;
    /// Between handing an item over and acknowledging it; a cut then waits for the acknowledgement.
    bool handingOver = false;
    bool cut = false;
    /// One read buffer for every body of the session, made when the first arrives.
    std::unique_ptr<char[]> buffer;
};

} // namespace plivok
