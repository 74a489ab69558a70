/*
 * Gives the link tests a clock moved by hand, a listener setup that records what it is handed, and
 * a phone that speaks raw bytes. The clock's state is shared with its timers: after() stores an
 * entry and returns a timer whose destruction removes it, while advance() takes due entries out
 * one by one and runs each on the thread that armed it. No callback runs while the state's lock is
 * held, so a callback may arm or drop timers itself.
 */
#include "LinkTestSupport.h"

#include "base/Await.h"
#include "base/Clock.h"
#include "base/CrossThread.h"
#include "kit/link/PlivError.h"
#include "kit/model/FileNames.h"

#include <QMetaObject>
#include <QThread>

#include <dirent.h>
#include <set>

namespace plivok::test {

struct SharedManualClock::State {
    struct Entry {
        Uptime due{};
        std::function<void()> fire;
        // An object living on the thread that armed the timer; the callback is sent there.
        QObject* home = nullptr;
        // Shared with the timer, which clears it when destroyed. It still tells after the entry
        // has left the map.
        std::shared_ptr<bool> live;
    };
    mutable std::mutex lock;
    WallTime wall{std::chrono::seconds{1'800'000'000}};
    Uptime up{std::chrono::hours{1}};
    // Ids only grow and the map is ordered by them, so of several timers due at the same time the
    // one armed first fires first.
    std::uint64_t nextId = 0;
    std::map<std::uint64_t, Entry> entries;
};

namespace {

class SharedTimer final : public Timer::Impl {
public:
    SharedTimer(std::weak_ptr<SharedManualClock::State> state, std::uint64_t id, std::shared_ptr<bool> live)
        : state_(std::move(state)), id_(id), live_(std::move(live))
    {
    }
    // Clearing the flag stops a callback that advance() has already taken out of the map, and
    // erasing the entry stops one that it has not. The state is held weakly, so a timer may
    // outlive its clock.
    ~SharedTimer() override
    {
        *live_ = false;
        if (auto state = state_.lock()) {
            std::lock_guard hold{state->lock};
            state->entries.erase(id_);
        }
    }

private:
    std::weak_ptr<SharedManualClock::State> state_;
    std::uint64_t id_;
    std::shared_ptr<bool> live_;
};

} // namespace

SharedManualClock::SharedManualClock() : state_(std::make_shared<State>()) {}
SharedManualClock::~SharedManualClock() = default;

WallTime SharedManualClock::now() const
{
    std::lock_guard hold{state_->lock};
    return state_->wall;
}

Uptime SharedManualClock::uptime() const
{
    std::lock_guard hold{state_->lock};
    return state_->up;
}

Timer SharedManualClock::after(Duration delay, std::function<void()> fire)
{
    auto live = std::make_shared<bool>(true);
    std::lock_guard hold{state_->lock};
    const auto id = state_->nextId++;
    // A delay below zero counts as zero: such a timer fires on the next advance(), not here.
    state_->entries[id] = State::Entry{state_->up + std::max(delay, Duration{0}), std::move(fire),
                                       plivok::detail::homeOf(QThread::currentThread()), live};
    return Timer{std::make_unique<SharedTimer>(state_, id, live)};
}

Timer SharedManualClock::at(WallTime when, std::function<void()> fire)
{
    // now() takes and releases the lock before after() takes it again; the mutex is not recursive,
    // so the two must not be nested.
    const auto delay = std::chrono::duration_cast<Duration>(when - now());
    return after(delay, std::move(fire));
}

void SharedManualClock::advance(Duration by)
{
    // Time never moves in the middle of another thread's step: a thread that has just read bytes arms its
    // next deadline in the same step, and must do so at the time it read them.
    std::set<QObject*> homes;
    {
        std::lock_guard hold{state_->lock};
        for (const auto& [id, entry] : state_->entries)
            if (entry.home->thread() != QThread::currentThread())
                homes.insert(entry.home);
    }
    // Done without the lock, because the step being waited for may itself arm a timer and need it.
    for (QObject* home : homes)
        CrossThread::run(home, [] {});

    Uptime target;
    {
        std::lock_guard hold{state_->lock};
        // Fixed before the first callback runs. A timer armed by a callback also fires in this
        // call if it falls due by then.
        target = state_->up + by;
    }
    for (;;) {
        State::Entry entry;
        {
            std::lock_guard hold{state_->lock};
            // Searched anew on each round, since the callback just run may have added or removed
            // entries.
            auto next = std::ranges::min_element(
                state_->entries, [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
            if (next == state_->entries.end() || next->second.due > target) {
                state_->wall += std::chrono::duration_cast<WallTime::duration>(target - state_->up);
                state_->up = target;
                return;
            }
            // Time stops at each due moment on the way. Advancing 60 s past a timer due after 59 s
            // runs it with the clock at 59 s, and then moves on to 60 s.
            state_->wall +=
                std::chrono::duration_cast<WallTime::duration>(std::max(next->second.due - state_->up, Uptime{0}));
            state_->up = std::max(state_->up, next->second.due);
            entry = std::move(next->second);
            state_->entries.erase(next);
        }
        // The flag is looked at when the callback is about to run, on the timer's own thread,
        // where the timer may have been dropped in the meantime.
        auto run = [fire = std::move(entry.fire), live = entry.live] {
            if (*live && fire)
                fire();
        };
        if (entry.home->thread() == QThread::currentThread())
            run();
        else
            CrossThread::run(entry.home, run);
    }
}

std::size_t SharedManualClock::pending() const
{
    std::lock_guard hold{state_->lock};
    return state_->entries.size();
}

// The callbacks keep a reference to `recorder`, which therefore has to outlive the listener.
// `downloads` is copied into them.
PlivListener::Setup recordingSetup(Recorder& recorder, std::vector<DeviceKey> keys, std::filesystem::path staging,
                                   const std::filesystem::path& downloads)
{
    PlivListener::Setup setup;
    setup.devices = std::move(keys);
    setup.staging = std::move(staging);
    setup.loopbackOnly = true;
    setup.onReceive = [&recorder, downloads](ReceivedItem item) -> Task<std::optional<std::filesystem::path>> {
        std::optional<std::filesystem::path> moved;
        if (item.file) {
            std::filesystem::create_directories(downloads);
            moved = FileNames::unique(item.header.name, downloads);
            std::filesystem::rename(*item.file, *moved);
        }
        std::lock_guard hold{recorder.lock};
        // The recorded item still names its path in staging, not the one it was moved to; tests
        // use this to check where it was staged.
        recorder.items.push_back(item);
        co_return moved;
    };
    setup.onTransfer = [&recorder](ReceiveEvent event) {
        std::lock_guard hold{recorder.lock};
        recorder.events.push_back(std::move(event));
    };
    setup.onStats = [&recorder](TransferStats stats) {
        std::lock_guard hold{recorder.lock};
        recorder.stats.push_back(std::move(stats));
    };
    return setup;
}

// A folder that does not exist gives an empty list, not an exception. The result is sorted because
// directories are read in no fixed order.
std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (!it->is_directory())
            files.push_back(std::filesystem::relative(it->path(), folder));
    std::ranges::sort(files);
    return files;
}

// Counts the descriptor that reads the directory too. Each call includes it, so two counts can be
// compared.
int openDescriptors()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        (void)entry, ++count;
    return count;
}

Task<Phone> Phone::dial(std::uint16_t port, DeviceKey key, QString address)
{
    // Static, so that it outlives the coroutine and the stream made with it.
    static SystemClock clock;
    const DeviceKey keys[] = {std::move(key)};
    auto stream =
        co_await LinkStream::dial(address, port, Pairing::tlsParameters(keys), clock, std::chrono::seconds{10});
    co_return Phone{std::move(stream)};
}

Task<void> Phone::send(QByteArray bytes)
{
    co_await stream->sendAsync(std::move(bytes));
}

// A broken connection counts as its end: what arrived before the error is returned, so a caller
// cannot tell a cut from a clean close.
Task<QByteArray> Phone::readToEnd()
{
    QByteArray all;
    try {
        for (;;) {
            auto chunk = co_await stream->receiveChunk(65'536);
            if (chunk.complete)
                break;
            all += chunk.bytes;
        }
    } catch (const PlivError&) {
    }
    co_return all;
}

QByteArray item(const ItemHeader& header, const QByteArray& body)
{
    return Wire::header(header) + body;
}

ItemHeader header(QString name, ItemKind kind, std::uint64_t size)
{
    return ItemHeader{std::move(name), kind, size, std::nullopt, std::nullopt};
}

QByteArray key32(char fill)
{
    return QByteArray(32, fill);
}

} // namespace plivok::test
