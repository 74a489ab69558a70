/*
 * Runs many deadlines on one timer of the underlying clock. The after method files a deadline and
 * arms that timer for the earliest one; when it fires, fireDue runs what is due and arms it again.
 * The state is shared, and returned timers hold it weakly, so they may outlive the pool.
 */
#include "kit/link/TimerPool.h"

namespace plivok {

struct TimerPool::State : std::enable_shared_from_this<State> {
    Clock* clock = nullptr;
    std::multimap<Uptime, std::pair<std::uint64_t, std::function<void()>>> due;
    // Finds a deadline by id when its timer is dropped; entries must leave both maps together, or
    // an iterator here would dangle.
    std::map<std::uint64_t, decltype(due)::iterator> byId;
    std::uint64_t nextId = 0;
    Timer beneath;
    std::optional<Uptime> armedFor;

    void rearm()
    {
        if (due.empty())
            return; // a timer left armed finds nothing and stops
        const Uptime first = due.begin()->first;
        // An earlier wake-up is kept: armed for 5, a deadline at 8 waits until fireDue rearms,
        // while one at 3 replaces it.
        if (armedFor && *armedFor <= first)
            return;
        armedFor = first;
        // Rounded up, as waking before the deadline would find nothing due.
        const auto delay = std::chrono::ceil<Duration>(std::max(first - clock->uptime(), Uptime{0}));
        beneath = clock->after(delay, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->fireDue();
        });
    }

    void fireDue()
    {
        armedFor.reset();
        const auto keep = shared_from_this();
        for (;;) {
            if (due.empty() || due.begin()->first > clock->uptime())
                break;
            auto entry = due.begin();
            // Taken out and erased before the call, so a callback may destroy its own timer, whose
            // destructor then finds no entry.
            auto fire = std::move(entry->second.second);
            byId.erase(entry->second.first);
            due.erase(entry);
            if (fire)
                fire(); // may arm or drop other deadlines
        }
        rearm();
    }
};

namespace {

class PooledTimer final : public Timer::Impl {
public:
    PooledTimer(std::weak_ptr<TimerPool::State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
    ~PooledTimer() override
    {
        if (auto state = state_.lock()) {
            if (auto found = state->byId.find(id_); found != state->byId.end()) {
                state->due.erase(found->second);
                state->byId.erase(found);
            }
        }
    }

private:
    std::weak_ptr<TimerPool::State> state_;
    std::uint64_t id_;
};

} // namespace

TimerPool::TimerPool(Clock& clock) : clock_(clock), state_(std::make_shared<State>())
{
    state_->clock = &clock_;
}

TimerPool::~TimerPool()
{
    state_->beneath.cancel();
}

Timer TimerPool::after(Duration delay, std::function<void()> fire)
{
    const auto id = state_->nextId++;
    const auto entry =
        state_->due.emplace(clock_.uptime() + std::max(delay, Duration{0}), std::pair{id, std::move(fire)});
    state_->byId.emplace(id, entry);
    state_->rearm();
    return Timer{std::make_unique<PooledTimer>(state_, id)};
}

} // namespace plivok
