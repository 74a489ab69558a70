#pragma once

#include "base/Await.h"
#include "base/Task.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace plivok {

/// Asks of the operator that the console can take back: each runs in a scope of its own, so that taking
/// them back cancels them, which takes their prompts away, and whoever still waits for one hears how it
/// ended. A waiter that stops waiting takes its own ask away, answered or not. Main thread.
template <class T>
class WithdrawableAsks {
public:
    WithdrawableAsks() = default;
    WithdrawableAsks(const WithdrawableAsks&) = delete;
    WithdrawableAsks& operator=(const WithdrawableAsks&) = delete;

    /// The answer of `ask()`, begun in this scope.
    template <class Ask>
    Task<T> run(Ask ask)
    {
        std::erase_if(waiting_, [](const Completion<T>& done) { return !done.waiting(); });
        co_return co_await suspend<T>([&](Completion<T> done) {
            waiting_.push_back(done);
            return Held(asks_.spawn(forward(std::move(ask), done)));
        });
    }

    /// Cancels every ask still running and ends each waiter with `end(done)`, which answers or fails it.
    template <class End>
    void withdraw(End end)
    {
        auto waiting = std::exchange(waiting_, {});
        asks_.cancel();
        for (const auto& done : waiting)
            end(done);
    }

private:
    /// Kept while the answer is waited for: once nobody waits, the ask goes.
    class Held {
    public:
        explicit Held(TaskRef ask) : ask_(std::move(ask)) {}
        Held(Held&& other) noexcept : ask_(std::exchange(other.ask_, {})) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        Held& operator=(Held&&) = delete;
        ~Held() { ask_.cancel(); }

    private:
        TaskRef ask_;
    };

    template <class Ask>
    static Task<void> forward(Ask ask, Completion<T> done)
    {
        try {
            done.succeed(co_await ask());
        } catch (...) {
            done.fail(std::current_exception());
        }
    }

    std::vector<Completion<T>> waiting_;
    Scope asks_;
};

} // namespace plivok
