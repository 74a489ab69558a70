/*
 * Provides one-shot and repeating timers over two clocks: the system's, built on timerfd and Qt's
 * event loop, and a manual one that moves only when told. Each timer is owned by the Timer handed
 * back, and destroying that cancels it. Repeating timers are built from one-shot ones through
 * Clock::after, so they work on either clock. The manual clock keeps its waiting callbacks in a
 * state shared with its timers, and advance runs them in order of due time on the caller's stack.
 */
#include "base/Clock.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>

namespace plivok {

namespace {

// Rounding down keeps the nanosecond part between 0 and 999,999,999, as the kernel requires: 1.5 s
// becomes 1 and 500,000,000.
timespec toTimespec(std::chrono::nanoseconds value)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(value);
    return timespec{time_t(seconds.count()), long((value - seconds).count())};
}

// A one-shot timer on a kernel descriptor. Its callback runs from the event loop of the thread
// that made it, so that thread must run one.
class FdTimer final : public Timer::Impl {
public:
    FdTimer(int clockId, std::chrono::nanoseconds value, bool absolute, std::function<void()> fire)
        : value_(value), absolute_(absolute), fire_(std::move(fire))
    {
        fd_ = ::timerfd_create(clockId, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "timerfd_create");
        arm();
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this, alive = alive_] {
            std::uint64_t expirations = 0;
            // The descriptor is non-blocking, so a wake-up with nothing to read ends in EAGAIN and
            // the timer goes on waiting.
            if (::read(fd_, &expirations, sizeof expirations) < 0) {
                if (errno == ECANCELED) { // the time of day was set: wait for the same moment again
                    arm();
                    return;
                }
                if (errno == EAGAIN)
                    return;
            }
            notifier_->setEnabled(false);
            // Moved to a local first, so the callback stays alive while it runs even if it
            // destroys this timer.
            auto fire = std::exchange(fire_, {});
            if (fire)
                fire(); // may destroy this timer
            (void)alive;
        });
    }

    ~FdTimer() override
    {
        // Switched off at once because the notifier outlives this object until the event loop
        // deletes it, and its handler uses this object's members and descriptor.
        notifier_->setEnabled(false);
        notifier_->deleteLater(); // this may run inside the notifier's own signal
        ::close(fd_);
    }

private:
    void arm()
    {
        itimerspec spec{};
        // A zero value would disarm a timerfd and a negative one is refused, so a delay of zero or
        // less becomes 1 ns and fires promptly.
        spec.it_value = toTimespec(std::max(value_, std::chrono::nanoseconds{1}));
        // The cancel flag makes the read fail with ECANCELED when the time of day is set. value_
        // is absolute in that case, so arming with it again still means the same moment.
        const int flags = absolute_ ? (TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET) : 0;
        if (::timerfd_settime(fd_, flags, &spec, nullptr) < 0)
            throw std::system_error(errno, std::generic_category(), "timerfd_settime");
    }

    std::chrono::nanoseconds value_;
    bool absolute_;
    std::function<void()> fire_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Keeps a reference to the clock and uses it on every tick, so the clock must outlive the timer.
class Repeating final : public Timer::Impl {
public:
    Repeating(Clock& clock, Duration interval, std::function<void()> fire)
        : clock_(clock), interval_(interval), fire_(std::move(fire))
    {
        schedule();
    }

private:
    void schedule()
    {
        // Replaces next_ while the old timer's callback is still running; both clocks here move
        // the callback out of the timer before calling it. The next interval counts from this
        // call, so a late tick delays those after it.
        next_ = clock_.after(interval_, [this] {
            schedule();
            fire_(); // may destroy this timer, after it has re-armed
        });
    }

    Clock& clock_;
    Duration interval_;
    std::function<void()> fire_;
    Timer next_;
};

} // namespace

Timer Clock::every(Duration interval, std::function<void()> fire)
{
    return Timer{std::make_unique<Repeating>(*this, interval, std::move(fire))};
}

WallTime SystemClock::now() const
{
    return std::chrono::system_clock::now();
}

Uptime SystemClock::uptime() const
{
    // CLOCK_BOOTTIME also counts time spent suspended; after() uses the same clock, so delays and
    // uptime agree.
    timespec spec{};
    ::clock_gettime(CLOCK_BOOTTIME, &spec);
    return std::chrono::seconds{spec.tv_sec} + std::chrono::nanoseconds{spec.tv_nsec};
}

Timer SystemClock::after(Duration delay, std::function<void()> fire)
{
    return Timer{std::make_unique<FdTimer>(CLOCK_BOOTTIME, delay, false, std::move(fire))};
}

Timer SystemClock::at(WallTime when, std::function<void()> fire)
{
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
    return Timer{std::make_unique<FdTimer>(CLOCK_REALTIME, since, true, std::move(fire))};
}

struct ManualClock::State {
    // A flag chooses the clock that due is measured on, so setting the time of day shifts the wait
    // of wall entries alone.
    struct Entry {
        bool wall = false;
        std::chrono::nanoseconds due{}; // uptime, or time of day since the epoch
        std::function<void()> fire;
    };
    WallTime wall;
    Uptime up{std::chrono::hours{1}};
    std::uint64_t nextId = 0;
    std::map<std::uint64_t, Entry> entries;
};

namespace {

// The weak reference lets a timer outlive its clock. Erasing an id that has already fired does
// nothing.
class ManualTimer final : public Timer::Impl {
public:
    ManualTimer(std::weak_ptr<ManualClock::State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    ~ManualTimer() override
    {
        if (auto state = state_.lock())
            state->entries.erase(id_);
    }

private:
    std::weak_ptr<ManualClock::State> state_;
    std::uint64_t id_;
};

} // namespace

ManualClock::ManualClock(WallTime start) : state_(std::make_shared<State>())
{
    state_->wall = start;
}

ManualClock::~ManualClock() = default;

WallTime ManualClock::now() const
{
    return state_->wall;
}

Uptime ManualClock::uptime() const
{
    return state_->up;
}

Timer ManualClock::after(Duration delay, std::function<void()> fire)
{
    const auto id = state_->nextId++;
    // A delay of zero or less does not fire here but in the next advance, even one of zero length.
    state_->entries[id] = State::Entry{false, state_->up + std::max(delay, Duration{0}), std::move(fire)};
    return Timer{std::make_unique<ManualTimer>(state_, id)};
}

Timer ManualClock::at(WallTime when, std::function<void()> fire)
{
    const auto id = state_->nextId++;
    state_->entries[id] = State::Entry{true, when.time_since_epoch(), std::move(fire)};
    return Timer{std::make_unique<ManualTimer>(state_, id)};
}

void ManualClock::advance(Duration by)
{
    // Holds the state for the whole run, in case a callback destroys the clock.
    const auto state = state_;
    const auto target = state->up + by;
    for (;;) {
        // The next entry to fall due: the soonest, and the oldest among equals.
        std::optional<std::uint64_t> next;
        std::chrono::nanoseconds soonest{};
        // The map runs in order of creation, so the strict comparison keeps the older of two equal
        // entries.
        for (const auto& [id, entry] : state->entries) {
            const auto wait = entry.wall ? entry.due - state->wall.time_since_epoch() : entry.due - state->up;
            if (!next || wait < soonest) {
                next = id;
                soonest = wait;
            }
        }
        // An overdue entry has a negative wait and counts as due now, so the clock does not step
        // back for it.
        if (!next || state->up + std::max(soonest, std::chrono::nanoseconds{0}) > target)
            break;
        const auto step = std::max(soonest, std::chrono::nanoseconds{0});
        // Both clocks move to the due moment before the callback, which therefore reads its own
        // time. Advancing 10 s over a 3 s repeating timer fires at 3, 6 and 9, then the last
        // second is added below.
        state->up += step;
        state->wall += std::chrono::duration_cast<WallTime::duration>(step);
        auto fire = std::move(state->entries[*next].fire);
        // Removed before the call, so the callback can add or drop timers freely; one it adds
        // within the span still fires in this run.
        state->entries.erase(*next);
        if (fire)
            fire();
    }
    const auto rest = target - state->up;
    state->up = target;
    state->wall += std::chrono::duration_cast<WallTime::duration>(rest);
}

void ManualClock::setWall(WallTime to)
{
    state_->wall = to;
    // Advancing by nothing fires the wall entries that the new time has made due; uptime stays
    // put.
    advance(Duration{0});
}

std::size_t ManualClock::pending() const
{
    return state_->entries.size();
}

} // namespace plivok
