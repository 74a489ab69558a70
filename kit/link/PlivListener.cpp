/*
 * Runs the accepting end of the local link on a thread of its own. PlivListener is the handle
 * other threads hold: it posts work to ListenerThread, whose loop runs it where ListenerCore
 * lives. The core opens the sockets, advertises the port and starts a session per admitted
 * connection. Shared carries the stop flag and the open ids between the threads under its lock,
 * while coreGone is touched only on the listener's thread. Winding down goes from stop() to
 * shutDown() to idleIfDone(), which lets the core be deleted and the loop quit once no session is
 * live.
 */
#include "kit/link/PlivListener.h"

#include "base/Await.h"
#include "base/CrossThread.h"
#include "base/Log.h"
#include "base/SystemError.h"
#include "kit/link/ListenerCore.h"
#include "kit/link/Pairing.h"
#include "kit/link/PlivError.h"
#include "kit/link/PlivService.h"
#include "platform/Advertiser.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <latch>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plivok {

namespace {

constexpr Log log{"nasluch"};

// The peer's host as bytes, one key for a host whichever family its connection came in by.
std::string hostOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        const auto& four = reinterpret_cast<const sockaddr_in&>(address);
        return {reinterpret_cast<const char*>(&four.sin_addr), sizeof four.sin_addr};
    }
    if (address.ss_family == AF_INET6) {
        const auto& six = reinterpret_cast<const sockaddr_in6&>(address);
        const auto* bytes = reinterpret_cast<const char*>(&six.sin6_addr);
        // A mapped address keeps the IPv4 address in the last 4 of its 16 bytes. Taking just those
        // gives the same key as the AF_INET branch, so a host cannot double its share of
        // handshakes by switching family.
        if (IN6_IS_ADDR_V4MAPPED(&six.sin6_addr))
            return {bytes + 12, 4};
        return {bytes, sizeof six.sin6_addr};
    }
    return {};
}

// A listening socket on `address`, or its errno.
int listenOn(int family, const void* address, std::uint16_t port, bool dualStack, int& error)
{
    // Non-blocking, because accept() takes connections until none is waiting and would otherwise
    // hang the thread on the last call.
    const int socket = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        error = errno;
        return -1;
    }
    int result = 0;
    if (family == AF_INET6) {
        // With 0 the socket also takes IPv4 peers, as mapped addresses. With 1 it leaves IPv4
        // alone, so a separate IPv4 socket can hold the same port number.
        const int only = dualStack ? 0 : 1;
        ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
        sockaddr_in6 six{};
        six.sin6_family = AF_INET6;
        six.sin6_port = htons(port);
        std::memcpy(&six.sin6_addr, address, sizeof six.sin6_addr);
        result = ::bind(socket, reinterpret_cast<const sockaddr*>(&six), sizeof six);
    } else {
        sockaddr_in four{};
        four.sin_family = AF_INET;
        four.sin_port = htons(port);
        std::memcpy(&four.sin_addr, address, sizeof four.sin_addr);
        result = ::bind(socket, reinterpret_cast<const sockaddr*>(&four), sizeof four);
    }
    if (result != 0 || ::listen(socket, SOMAXCONN) != 0) {
        // Read before close(), which may overwrite errno.
        error = errno;
        ::close(socket);
        return -1;
    }
    return socket;
}

// Sockets bound to port 0 get their number from the system, and this asks which one it was, in
// host byte order.
std::uint16_t portOf(int socket)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

} // namespace

ListenerThread::ListenerThread(const QString& name)
{
    // The constructor returns only after the worker has set thread_ and loop_, so post() and
    // thread() work at once. The latch and its reference also stay valid for as long as the worker
    // needs them.
    std::latch started{1};
    worker_ = std::thread([this, &started, name] {
        QThread::currentThread()->setObjectName(name);
        QEventLoop loop;
        thread_ = QThread::currentThread();
        {
            std::lock_guard hold{lock_};
            loop_ = &loop;
        }
        started.count_down();
        loop.exec();
        {
            std::lock_guard hold{lock_};
            loop_ = nullptr; // work posted from now on is refused
        }
        // What was posted before still runs, so that nobody waits for work that never comes.
        QCoreApplication::sendPostedEvents();
        // Deferred deletions are asked for by type, since Qt may hold them back in the plain call
        // above.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::lock_guard hold{lock_};
        done_ = true;
    });
    started.wait();
}

// Joins the worker, so it must not run on the listener's own thread.
ListenerThread::~ListenerThread()
{
    quit();
    worker_.join();
}

// Gives false once the loop has ended, and the work is then never run. The lock spans both the
// check and the posting, so the loop cannot be withdrawn between them.
bool ListenerThread::post(std::function<void()> work)
{
    std::lock_guard hold{lock_};
    if (loop_ == nullptr)
        return false;
    CrossThread::post(loop_, std::move(work));
    return true;
}

void ListenerThread::quit()
{
    std::lock_guard hold{lock_};
    if (QEventLoop* loop = loop_)
        CrossThread::post(loop, [loop] { loop->quit(); });
}

bool ListenerThread::finished() const
{
    std::lock_guard hold{lock_};
    return done_;
}

PlivListener::Setup PlivListener::Setup::legacy(QByteArray key, std::filesystem::path staging, OnReceive onReceive)
{
    Setup setup;
    setup.devices = {DeviceKey::legacy(std::move(key))};
    setup.staging = std::move(staging);
    setup.onReceive = std::move(onReceive);
    return setup;
}

// The staging path is copied here, before the body moves `setup` into the core, so that start()
// can still create the folder when the core is gone.
PlivListener::PlivListener(Setup setup, Clock& clock) : shared_(std::make_shared<Shared>()), staging_(setup.staging)
{
    thread_ = std::make_unique<ListenerThread>(QStringLiteral("pl.vesmarick.listener"));
    // Once shut down and without sessions, the core goes on its own thread, and the thread ends with it.
    auto onIdle = [shared = shared_, thread = thread_.get()](ListenerCore* core) {
        (void)thread->post([shared, thread, core] {
            // Both this and the destructor may post a deletion. Whichever runs first sets the flag
            // and deletes; the other only quits the loop.
            if (!std::exchange(shared->coreGone, true))
                delete core;
            thread->quit();
        });
    };
    core_ = new ListenerCore(std::move(setup), clock, shared_, std::move(onIdle));
    core_->moveToThread(thread_->thread());
}

PlivListener::~PlivListener()
{
    stop(true);
    // Whatever still runs is cut here, on the listener's thread, without waiting for anybody's answer.
    (void)thread_->post([shared = shared_, thread = thread_.get(), core = core_] {
        if (!std::exchange(shared->coreGone, true))
            delete core;
        thread->quit();
    });
    // Waits for the thread to end. The work posted above holds a plain pointer to it, which stays
    // valid until that join.
    thread_.reset();
}

bool PlivListener::finished() const
{
    return thread_->finished();
}

Task<std::uint16_t> PlivListener::start(std::optional<QString> serviceName, std::optional<TxtRecord> txt,
                                        std::function<void(bool)> onAdvertised, std::function<void(QString)> onFailure)
{
    // Taken on the calling thread before the work is posted, because both success and failure are
    // sent back through it.
    QObject* home = detail::homeOf(QThread::currentThread());
    ListenerCore* core = core_;
    ListenerThread* thread = thread_.get();
    const auto shared = shared_;
    const auto staging = staging_;
    co_return co_await suspend<std::uint16_t>([=](const Completion<std::uint16_t>& done) {
        const bool posted = thread->post([=] {
            std::exception_ptr error;
            try {
                if (shared->coreGone) {
                    // The folder is made first here too, as in open(), so a file system error is
                    // reported ahead of `cancelled`.
                    std::filesystem::create_directories(staging);
                    throw PlivError(PlivError::Case::cancelled); // stopped, and wound down already
                }
                const auto port = core->open(serviceName, txt, onAdvertised, onFailure);
                CrossThread::post(home, [done, port] { done.succeed(port); });
                return;
            } catch (...) {
                error = std::current_exception();
            }
            // Sent once the handler has let go of it, so the caller's thread holds the last reference.
            CrossThread::post(home, [done, error = std::move(error)] { done.fail(error); });
        });
        // The loop has ended and the work will never run, so the completion is settled here;
        // otherwise the caller would wait forever.
        if (!posted) {
            std::filesystem::create_directories(staging);
            done.fail(std::make_exception_ptr(PlivError(PlivError::Case::cancelled)));
        }
    });
}

void PlivListener::stop(bool closeConnections)
{
    std::set<std::uint64_t> cancel;
    {
        std::lock_guard lock{shared_->lock};
        // Set before shutDown() is posted. open() and accept() check it under the same lock, so no
        // connection joins the set from here on, and the copy below covers all that are to be cut.
        shared_->stopped = true;
        if (closeConnections)
            cancel = shared_->open; // each leaves the set when its session has ended
    }
    (void)thread_->post([shared = shared_, core = core_, cancel] {
        if (!shared->coreGone)
            core->shutDown(cancel);
    });
}

std::size_t PlivListener::openConnections() const
{
    std::lock_guard lock{shared_->lock};
    return shared_->open.size();
}

void PlivListener::checkSpace(const ReceiveTracker& tracker, ItemKind kind, std::optional<std::int64_t> free)
{
    if (!free)
        return;
    std::uint64_t need = tracker.current() ? tracker.current()->size : 0;
    // The larger of the current item and the rest of the batch counts. With an item of 30 MB, 200
    // MB announced and 50 MB finished, 150 MB are needed; at 240 MB free only 140 MB are usable,
    // so it throws. Comparing finished with announced first keeps the subtraction from wrapping.
    if (const auto announced = tracker.announcedBytes();
        announced && tracker.finishedBytes() < *announced && *announced - tracker.finishedBytes() >= need)
        need = *announced - tracker.finishedBytes();
    const std::uint64_t usable = *free > std::int64_t(reserve) ? std::uint64_t(*free) - reserve : 0;
    if (usable < need) {
        // Items still to come, at least one: 10 in the batch with 3 done gives 7. Without a known
        // count it is 1.
        const int count = tracker.count() ? std::max(1, *tracker.count() - tracker.done()) : 1;
        throw NoSpace(ReceiveShortfall{kind, count, need, *free});
    }
}

std::optional<std::int64_t> PlivListener::availableBytes(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path probe = folder;
    // Climbs until something exists: for /a/b/c with only /a present, it asks about /a. A path
    // down to a single component has nothing left to climb to and gives no figure.
    while (!std::filesystem::exists(probe, error)) {
        if (std::distance(probe.begin(), probe.end()) < 2 || !probe.has_parent_path() || probe.parent_path() == probe)
            return std::nullopt;
        probe = probe.parent_path();
    }
    struct statvfs volume{};
    if (::statvfs(probe.c_str(), &volume) != 0)
        return std::nullopt;
    // The product is taken in 128 bits so that a huge volume cannot overflow it, then capped at
    // the largest signed 64-bit value.
    const auto bytes = static_cast<unsigned __int128>(volume.f_bavail) * volume.f_frsize;
    return std::int64_t(std::min<unsigned __int128>(bytes, std::numeric_limits<std::int64_t>::max()));
}

ListenerCore::ListenerCore(PlivListener::Setup setup, Clock& clock, std::shared_ptr<PlivListener::Shared> shared,
                           std::function<void(ListenerCore*)> onIdle)
    : setup_(std::move(setup)), clock_(clock), shared_(std::move(shared)), onIdle_(std::move(onIdle))
{
    if (!setup_.freeSpace)
        setup_.freeSpace = &PlivListener::availableBytes;
}

ListenerCore::~ListenerCore()
{
    scope_.cancel();
    {
        std::lock_guard lock{shared_->lock};
        shared_->open.clear(); // the sessions cut here end without their own last steps
    }
    // The advertiser's callback captures this core, so the advertiser goes while the core's
    // members still exist.
    advertiser_.reset();
    // The notifiers have no parent and are deleted by hand, before the descriptors they watch are
    // closed.
    for (QSocketNotifier* acceptor : acceptors_)
        delete acceptor;
    for (const int socket : sockets_)
        ::close(socket);
}

std::uint16_t ListenerCore::open(std::optional<QString> serviceName, std::optional<TxtRecord> txt,
                                 std::function<void(bool)> onAdvertised, std::function<void(QString)> onFailure)
{
    // A peer that goes away while we write must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::filesystem::create_directories(setup_.staging);
    tls_ = Pairing::tlsParameters(setup_.devices);

    int error = 0;
    std::vector<int> sockets;
    if (setup_.loopbackOnly) {
        const in_addr four{htonl(INADDR_LOOPBACK)};
        const int first = listenOn(AF_INET, &four, 0, false, error);
        if (first < 0)
            throw PlivError::connectionFailed(systemErrorText(error));
        sockets.push_back(first);
        // IPv6 loopback is an extra on the same port number. If it cannot be opened, the listener
        // runs on IPv4 alone.
        const int second = listenOn(AF_INET6, &in6addr_loopback, portOf(first), false, error);
        if (second >= 0)
            sockets.push_back(second);
    } else {
        int socket = listenOn(AF_INET6, &in6addr_any, 0, true, error);
        // Only a system without usable IPv6 falls back to IPv4; other errors are reported as they
        // are.
        if (socket < 0 && (error == EAFNOSUPPORT || error == EADDRNOTAVAIL)) {
            const in_addr any{htonl(INADDR_ANY)};
            socket = listenOn(AF_INET, &any, 0, false, error);
        }
        if (socket < 0)
            throw PlivError::connectionFailed(systemErrorText(error));
        sockets.push_back(socket);
    }
    const std::uint16_t port = portOf(sockets.front());

    {
        std::lock_guard lock{shared_->lock};
        // stop() may have come while the sockets were being opened. They are not in sockets_ yet,
        // so shutDown() and the destructor would not find them and they are closed here.
        if (shared_->stopped) {
            for (const int socket : sockets)
                ::close(socket);
            throw PlivError(PlivError::Case::cancelled);
        }
    }
    sockets_ = sockets;
    onFailure_ = std::move(onFailure);
    onAdvertised_ = std::move(onAdvertised);
    for (const int socket : sockets_) {
        auto* acceptor = new QSocketNotifier(socket, QSocketNotifier::Read);
        QObject::connect(acceptor, &QSocketNotifier::activated, this, [this, socket] { accept(socket); });
        acceptors_.push_back(acceptor);
    }

    if (serviceName) {
        TxtRecord record;
        // The given record wins as it is. Without one, the first key's public id goes in, and with
        // no keys the record stays empty.
        if (txt)
            record = *txt;
        else if (!setup_.devices.empty())
            record[QString::fromLatin1(PlivService::txtID.data(), qsizetype(PlivService::txtID.size()))] =
                Pairing::keyID(setup_.devices.front().key).toLatin1();
        advertiser_ = std::make_unique<Advertiser>(clock_, [this] {
            const bool on = advertiser_ && advertiser_->state() == Advertiser::State::registered;
            // Reports that change nothing end here, so the caller hears only of changes.
            if (advertised_ == on)
                return;
            advertised_ = on;
            if (onAdvertised_)
                onAdvertised_(on);
        });
        advertiser_->publish(Advertisement{
            QString::fromLatin1(PlivService::serviceType.data(), qsizetype(PlivService::serviceType.size())),
            *serviceName, port, record});
    }
    return port;
}

void ListenerCore::accept(int socket)
{
    // One activation may stand for several waiting connections, so the loop runs until the queue
    // is empty.
    for (;;) {
        sockaddr_storage from{};
        socklen_t fromSize = sizeof from;
        const int connection =
            ::accept4(socket, reinterpret_cast<sockaddr*>(&from), &fromSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            // These concern a single connection or a passing network state, so the next one is
            // tried.
            if (error == EINTR || error == ECONNABORTED || error == EPROTO || error == ENETDOWN || error == EHOSTUNREACH
                || error == ENONET || error == ENETUNREACH || error == EOPNOTSUPP || error == ETIMEDOUT)
                continue;
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                // Out of descriptors or memory for now: let sessions end before taking more.
                log.warning("brak zasobów na nowe połączenie: %1", systemErrorText(error));
                // The waiting connection keeps the socket readable, so enabled notifiers would
                // fire without pause. They rest for 250 ms, and shutDown() cancels the timer if it
                // comes first.
                for (QSocketNotifier* acceptor : acceptors_)
                    acceptor->setEnabled(false);
                resumeAccepting_ = clock_.after(std::chrono::milliseconds{250}, [this] {
                    for (QSocketNotifier* acceptor : acceptors_)
                        acceptor->setEnabled(true);
                });
                return;
            }
            // Any other error ends accepting until the listener is replaced, and is reported;
            // running sessions go on.
            for (QSocketNotifier* acceptor : acceptors_)
                acceptor->setEnabled(false);
            if (onFailure_)
                onFailure_(systemErrorText(error));
            return;
        }
        std::string peer = hostOf(from);
        // With the default limits, a ninth handshake at once from one host is closed while other
        // hosts still get in, up to 64 in all.
        if (handshakes_ >= setup_.maxHandshakes || handshakesFrom_[peer] >= setup_.maxHandshakesPerAddress) {
            ::close(connection); // before a byte of TLS: a stranger's flood costs nothing to hold
            continue;
        }
        std::uint64_t id = 0;
        {
            std::lock_guard lock{shared_->lock};
            // Checking the flag and adding the id under one lock leaves no gap: either stop()
            // finds the id in the set, or the connection is closed here.
            if (shared_->stopped) {
                ::close(connection);
                continue;
            }
            id = shared_->nextId++;
            shared_->open.insert(id);
        }
        auto stream = std::make_unique<LinkStream>(connection, tls_, LinkStream::Role::accepting);
        // Registered and counted before the session is spawned, so that its end finds both in
        // place. The stream pointer is borrowed, as the session takes ownership below, so the
        // entry must not outlive the session.
        live_[id] = Live{stream.get(), nullptr};
        ++handshakes_;
        ++handshakesFrom_[peer];
        scope_.spawn(session(std::move(stream), id, std::move(peer)));
    }
}

// Must be called once for each handshake counted in accept(), or the limits drift. A host's entry
// is dropped at zero, so the map does not grow with every address that ever connected.
void ListenerCore::handshakeEnded(const std::string& peer)
{
    --handshakes_;
    const auto found = handshakesFrom_.find(peer);
    if (found != handshakesFrom_.end() && --found->second == 0)
        handshakesFrom_.erase(found);
}

void ListenerCore::shutDown(const std::set<std::uint64_t>& cancel)
{
    for (QSocketNotifier* acceptor : acceptors_)
        delete acceptor;
    // Both lists are emptied so that a second stop() or the destructor neither deletes a notifier
    // twice nor closes a descriptor number that has since been reused.
    acceptors_.clear();
    for (const int socket : std::exchange(sockets_, {}))
        ::close(socket);
    resumeAccepting_.cancel();
    if (advertiser_)
        advertiser_->withdraw();
    // Set before the cuts, since a session may end inside cancel() and idleIfDone() does nothing
    // until this is true.
    shutDown_ = true;
    for (const auto id : cancel) {
        // Each id is looked up afresh, because a cut may remove entries from live_. Ids whose
        // session ended after stop() made its copy are skipped.
        const auto found = live_.find(id);
        if (found == live_.end())
            continue;
        if (found->second.session && found->second.session->handingOver)
            found->second.session->cut = true; // the item in hand is acknowledged first
        else
            found->second.stream->cancel(); // the session ends itself, and may be gone when this returns
    }
    // Covers the case of no live session, where no later ending would start the wind-down.
    idleIfDone();
}

void ListenerCore::idleIfDone()
{
    // The callback is taken out before it is called, so it fires once even if stop() is called
    // again.
    if (shutDown_ && live_.empty() && onIdle_)
        std::exchange(onIdle_, {})(this);
}

void ListenerCore::announce(const ReceiveProgress& progress) const
{
    // Setup::legacy() leaves this callback empty, and calling an empty std::function would throw.
    if (setup_.onTransfer)
        setup_.onTransfer(progress);
}

} // namespace plivok
