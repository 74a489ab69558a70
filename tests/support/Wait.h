#pragma once

#include "base/Task.h"

#include <chrono>
#include <functional>
#include <optional>

namespace plivok::test {

/// Runs the event loop until `done` holds, or fails the test after `limit` of real time.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds{20});

/// Runs the event loop until `done` holds or `limit` has passed, and says which; for a try that may be
/// made again, so running out is no failure of its own.
bool waitQuietly(const std::function<bool()>& done, std::chrono::milliseconds limit);

/// Starts the task and runs the event loop until it ends. Rethrows its error.
template <class T>
T run(Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds{20})
{
    Scope scope{[](const std::exception_ptr&) {}};
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool finished = false;
    scope.spawn([](Task<T> inner, auto& result, auto& error, bool& finished) -> Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(inner));
            }
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    }(std::move(task), result, error, finished));
    if (!waitFor([&] { return finished; }, limit))
        throw std::runtime_error("the task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace plivok::test
