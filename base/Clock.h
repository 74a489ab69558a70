#pragma once

#include "base/Await.h"

#include <chrono>
#include <functional>
#include <memory>

namespace plivok {

using Duration = std::chrono::milliseconds;
/// Time of day, as the system clock tells it.
using WallTime = std::chrono::system_clock::time_point;
/// Time since boot, counting through suspend.
using Uptime = std::chrono::nanoseconds;

/// A pending call of a Clock. Destroying or cancelling it means the call never comes.
class Timer {
public:
    struct Impl {
        virtual ~Impl() = default;
    };

    Timer() = default;
    explicit Timer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&&) noexcept = default;

    void cancel() { impl_.reset(); }
    [[nodiscard]] bool pending() const { return impl_ != nullptr; }

private:
    std::unique_ptr<Impl> impl_;
};

/// Time and timers, handed to every component that waits, so that tests can move time by hand.
/// Callbacks run on the thread that made the timer.
class Clock {
public:
    virtual ~Clock() = default;

    [[nodiscard]] virtual WallTime now() const = 0;
    [[nodiscard]] virtual Uptime uptime() const = 0;
    /// Calls `fire` once, after `delay` has passed; time asleep counts.
    [[nodiscard]] virtual Timer after(Duration delay, std::function<void()> fire) = 0;
    /// Calls `fire` once, when the time of day reaches `when`, also after the clock is set.
    [[nodiscard]] virtual Timer at(WallTime when, std::function<void()> fire) = 0;
    /// Calls `fire` every `interval` until the timer goes.
    [[nodiscard]] Timer every(Duration interval, std::function<void()> fire);

    /// Awaitable: resumes after `delay`.
    auto sleep(Duration delay)
    {
        return suspend<void>([this, delay](Completion<void> done) {
            return after(delay, [done = std::move(done)] { done.succeed(); });
        });
    }
};

/// The machine's clocks: CLOCK_BOOTTIME for delays and CLOCK_REALTIME for times of day, through timerfd.
class SystemClock final : public Clock {
public:
    [[nodiscard]] WallTime now() const override;
    [[nodiscard]] Uptime uptime() const override;
    [[nodiscard]] Timer after(Duration delay, std::function<void()> fire) override;
    [[nodiscard]] Timer at(WallTime when, std::function<void()> fire) override;
};

/// A clock that moves only when told. Due timers fire in order of their time, then of their making.
class ManualClock final : public Clock {
public:
    explicit ManualClock(WallTime start = WallTime{std::chrono::seconds{1'800'000'000}});
    ~ManualClock() override;

    [[nodiscard]] WallTime now() const override;
    [[nodiscard]] Uptime uptime() const override;
    [[nodiscard]] Timer after(Duration delay, std::function<void()> fire) override;
    [[nodiscard]] Timer at(WallTime when, std::function<void()> fire) override;

    /// Moves both clocks forward, firing every timer that falls due on the way.
    void advance(Duration by);
    /// Sets the time of day alone, as when the owner changes it; uptime stays.
    void setWall(WallTime to);
    /// How many timers are waiting.
    [[nodiscard]] std::size_t pending() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace plivok
