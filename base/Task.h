#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace plivok {

template <class T = void>
class Task;
class Scope;

namespace detail {

// Every frame of one chain of tasks, from the root that a Scope started down to the innermost await,
// shares one Chain. Cancelling it destroys the root frame, and with it every frame and awaiter below;
// an operation that completes afterwards finds nobody to resume.
struct Chain : std::enable_shared_from_this<Chain> {
    bool cancelled = false;
    int running = 0;
    std::coroutine_handle<> root;
    std::function<void()> finished;

    void destroyRoot() noexcept
    {
        const auto keep = shared_from_this();
        if (auto frame = std::exchange(root, {}))
            frame.destroy();
        if (auto done = std::exchange(finished, {}))
            done();
    }

    void cancel() noexcept
    {
        cancelled = true;
        if (running == 0)
            destroyRoot();
    }

    // Resumes a frame of this chain unless the chain was cancelled; a cancel that came while the chain
    // was running takes effect here, once nothing of it is on the stack any more.
    void resume(std::coroutine_handle<> frame)
    {
        if (cancelled || !root)
            return;
        const auto keep = shared_from_this();
        ++running;
        frame.resume();
        --running;
        if (running == 0 && cancelled)
            destroyRoot();
    }
};

inline void resumeIn(const std::weak_ptr<Chain>& chain, std::coroutine_handle<> frame)
{
    if (const auto alive = chain.lock())
        alive->resume(frame);
}

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::shared_ptr<Chain> chain;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept
        {
            auto& promise = self.promise();
            if (promise.continuation)
                return promise.continuation;
            // A root task ends: its chain lets go of the frame.
            if (auto chain = promise.chain) {
                chain->root = {};
                self.destroy();
                if (auto done = std::exchange(chain->finished, {}))
                    done();
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <class U>
    void return_value(U&& result)
    {
        value.emplace(std::forward<U>(result));
    }
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void take()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

template <class T>
struct TaskAwaiter {
    std::coroutine_handle<Promise<T>> child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept
    {
        child.promise().continuation = parent;
        child.promise().chain = parent.promise().chain;
        return child;
    }
    T await_resume()
    {
        if (!child)
            throw std::logic_error("awaited an empty task");
        return child.promise().take();
    }
};

} // namespace detail

/// A lazy coroutine that runs when it is awaited or started by a Scope. Destroying a Task destroys the
/// frame it owns, and every awaiter in it lets go of its operation, so nothing resumes into a dead owner.
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle frame) noexcept : frame_(frame) {}
    Task(Task&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            reset();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    [[nodiscard]] bool valid() const noexcept { return bool(frame_); }

    auto operator co_await() && noexcept { return detail::TaskAwaiter<T>{frame_}; }

private:
    friend class Scope;
    void reset() noexcept
    {
        if (auto frame = std::exchange(frame_, {}))
            frame.destroy();
    }
    Handle release() noexcept { return std::exchange(frame_, {}); }

    Handle frame_;
};

namespace detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept
{
    return Task<T>{std::coroutine_handle<Promise<T>>::from_promise(*this)};
}
inline Task<void> Promise<void>::get_return_object() noexcept
{
    return Task<void>{std::coroutine_handle<Promise<void>>::from_promise(*this)};
}
} // namespace detail

/// A started task, seen from outside. It never keeps the task alive.
class TaskRef {
public:
    TaskRef() = default;
    explicit TaskRef(std::weak_ptr<detail::Chain> chain) : chain_(std::move(chain)) {}

    /// True while the task has neither finished nor been cancelled.
    [[nodiscard]] bool running() const
    {
        const auto chain = chain_.lock();
        return chain && chain->root && !chain->cancelled;
    }
    /// Stops the task at its current wait; it never resumes.
    void cancel() const
    {
        if (const auto chain = chain_.lock())
            chain->cancel();
    }

private:
    std::weak_ptr<detail::Chain> chain_;
};

/// Ties tasks to the object that owns the Scope: when the Scope is destroyed or cancelled, none of its
/// tasks resumes again and their frames are freed. A member Scope should be declared last, so that it
/// goes first.
class Scope {
public:
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    Scope() = default;
    explicit Scope(ErrorHandler onError) : onError_(std::move(onError)) {}
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { cancel(); }

    /// Starts the task now; it runs until its first wait before this returns. An error that escapes the
    /// task goes to the Scope's error handler, or to the log.
    TaskRef spawn(Task<void> task)
    {
        if (!task.valid())
            return {};
        auto chain = std::make_shared<detail::Chain>();
        auto frame = guard(std::move(task), onError_).release();
        frame.promise().chain = chain;
        chain->root = frame;
        chain->finished = [tracked = std::weak_ptr(tracked_), self = std::weak_ptr(chain)] {
            if (const auto list = tracked.lock())
                std::erase_if(*list,
                              [&](const auto& weak) { return !weak.owner_before(self) && !self.owner_before(weak); });
        };
        tracked_->push_back(chain);
        chain->resume(frame);
        return TaskRef{chain};
    }

    /// Cancels every task started here. The Scope can start new tasks afterwards.
    void cancel() noexcept
    {
        auto list = std::exchange(*tracked_, {});
        for (auto& weak : list)
            if (auto chain = weak.lock())
                chain->cancel();
    }

    [[nodiscard]] std::size_t running() const
    {
        std::size_t count = 0;
        for (const auto& weak : *tracked_)
            if (auto chain = weak.lock(); chain && chain->root)
                ++count;
        return count;
    }

private:
    static Task<void> guard(Task<void> inner, ErrorHandler onError);

    ErrorHandler onError_;
    std::shared_ptr<std::vector<std::weak_ptr<detail::Chain>>> tracked_ =
        std::make_shared<std::vector<std::weak_ptr<detail::Chain>>>();
};

} // namespace plivok
