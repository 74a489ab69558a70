#pragma once

#include "base/Clock.h"

#include <map>
#include <memory>

namespace plivok {

/// A clock whose delays all share one timer of the clock beneath, so that thousands of deadlines, armed
/// and disarmed for every chunk read, cost neither a descriptor nor a system call each. Lives on one
/// thread; callbacks run there, in order of their time.
class TimerPool final : public Clock {
public:
    explicit TimerPool(Clock& clock);
    ~TimerPool() override;

    [[nodiscard]] WallTime now() const override { return clock_.now(); }
    [[nodiscard]] Uptime uptime() const override { return clock_.uptime(); }
    [[nodiscard]] Timer after(Duration delay, std::function<void()> fire) override;
    [[nodiscard]] Timer at(WallTime when, std::function<void()> fire) override
    {
        return clock_.at(when, std::move(fire));
    }

    struct State;

private:
    Clock& clock_;
    std::shared_ptr<State> state_;
};

} // namespace plivok
