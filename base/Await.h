#pragma once

#include "base/CrossThread.h"
#include "base/Task.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <stop_token>

namespace plivok {

namespace detail {

template <class T>
struct Slot {
    std::coroutine_handle<> frame;
    std::weak_ptr<Chain> chain;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;
    bool starting = false;
    bool done = false;

    void finish()
    {
        done = true;
        if (!starting && frame)
            resumeIn(chain, std::exchange(frame, {}));
    }
};

/// An object on the given thread through which work elsewhere hands results back to it. For work whose
/// thread is joined before the given one ends; other work goes back through wayHome().
QObject* homeOf(QThread* thread);

/// The way back to one thread's home for work that may end after that thread: once the thread has
/// ended, what is posted is dropped where it was posted and reaches nothing.
class Home {
public:
    explicit Home(QObject* object) : object_(object) {}

    template <class Work>
    void post(Work work)
    {
        const std::lock_guard lock{mutex_};
        if (object_)
            CrossThread::post(object_, std::move(work));
    }

    /// By the home's own thread, before the object goes.
    void close()
    {
        const std::lock_guard lock{mutex_};
        object_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* object_;
};

/// The current thread's way home; shared with the work that may outlive the thread.
std::shared_ptr<Home> wayHome();

/// Frees what libraries keep per thread (the cryptography library's error queue and generators) when a
/// piece of pool work ends. Pool threads outlive their work, and their own end is not waited for in
/// full, so state left there would outlive everything that could free it.
struct ThreadStateRelease {
    ThreadStateRelease() = default;
    ThreadStateRelease(const ThreadStateRelease&) = delete;
    ThreadStateRelease& operator=(const ThreadStateRelease&) = delete;
    ~ThreadStateRelease();
};

} // namespace detail

/// What an operation keeps while a task waits for it. Once the waiting task is gone, calling it does
/// nothing. Call it on the thread the task runs on.
template <class T>
class Completion {
public:
    Completion() = default;
    explicit Completion(std::weak_ptr<detail::Slot<T>> slot) : slot_(std::move(slot)) {}

    template <class... U>
    void succeed(U&&... value) const
    {
        const auto slot = slot_.lock();
        if (!slot || slot->done)
            return;
        if constexpr (std::is_void_v<T>)
            slot->value.emplace();
        else
            slot->value.emplace(std::forward<U>(value)...);
        slot->finish();
    }

    void fail(std::exception_ptr error) const
    {
        const auto slot = slot_.lock();
        if (!slot || slot->done)
            return;
        slot->error = std::move(error);
        slot->finish();
    }

    /// False once the task that waited has finished waiting, or is gone.
    [[nodiscard]] bool waiting() const
    {
        const auto slot = slot_.lock();
        return slot && !slot->done;
    }

private:
    std::weak_ptr<detail::Slot<T>> slot_;
};

namespace detail {

template <class T, class Start>
struct SuspendAwaiter {
    using Guard = std::invoke_result_t<Start, Completion<T>>;

    Start start;
    std::shared_ptr<Slot<T>> slot = std::make_shared<Slot<T>>();
    std::optional<std::conditional_t<std::is_void_v<Guard>, std::monostate, Guard>> guard;

    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> frame)
    {
        slot->frame = frame;
        slot->chain = frame.promise().chain;
        slot->starting = true;
        if constexpr (std::is_void_v<Guard>)
            start(Completion<T>{slot});
        else
            guard.emplace(start(Completion<T>{slot}));
        slot->starting = false;
        if (slot->done) {
            slot->frame = {};
            return false;
        }
        return true;
    }
    T await_resume()
    {
        guard.reset();
        if (slot->error)
            std::rethrow_exception(slot->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*slot->value);
    }
};

} // namespace detail

/// Suspends the current task until the operation started by `start(Completion<T>)` completes. Whatever
/// `start` returns is kept for as long as the task waits and is destroyed when it stops waiting, so an
/// operation can be cancelled by the destructor of the object it returns.
template <class T, class Start>
auto suspend(Start start)
{
    return detail::SuspendAwaiter<T, Start>{std::move(start)};
}

/// A pool of `threads` threads of its own under `name`, kept for the program's life: every thread that
/// allocates keeps an allocator arena, so work that would spread over the shared pool's many threads is
/// held to a few. Made once by its caller, as a function's static.
inline QThreadPool* keptPool(const QString& name, int threads)
{
    auto* made = new QThreadPool; // never deleted: its threads may still be busy as the program ends
    made->setMaxThreadCount(threads);
    made->setObjectName(name);
    return made;
}

/// Runs `work` on the thread pool and resumes on the current thread with its result. A task that stops
/// waiting asks the work to stop, when it takes a std::stop_token, and drops its result.
template <class Work>
// `work` is moved into the operation below; the value-parameter check misses a move in a lambda's capture.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
auto offThread(Work work, QThreadPool* pool = QThreadPool::globalInstance())
{
    constexpr bool stoppable = std::is_invocable_v<Work, std::stop_token>;
    using Result = decltype([] {
        if constexpr (stoppable)
            return std::type_identity<std::invoke_result_t<Work, std::stop_token>>{};
        else
            return std::type_identity<std::invoke_result_t<Work>>{};
    }())::type;
    return suspend<Result>([work = std::move(work), pool](Completion<Result> done) mutable {
        auto stop = std::make_shared<std::stop_source>();
        // The calling thread may end first when nobody waits for the pool: its home is then closed.
        const std::shared_ptr<detail::Home> home = detail::wayHome();
        CrossThread::released(pool);
        {
            const CrossThread::Posting posting;
            pool->start(
                [work = std::move(work), done = std::move(done), home, pool, token = stop->get_token()]() mutable {
                    CrossThread::acquired(pool);
                    const detail::ThreadStateRelease release;
                    auto deliver = [&home](auto finish) { home->post(std::move(finish)); };
                    std::exception_ptr error;
                    try {
                        if constexpr (std::is_void_v<Result>) {
                            if constexpr (stoppable)
                                work(token);
                            else
                                work();
                            deliver([done] { done.succeed(); });
                        } else {
                            auto result = [&] {
                                if constexpr (stoppable)
                                    return work(token);
                                else
                                    return work();
                            }();
                            deliver([done, result = std::make_shared<Result>(std::move(result))]() mutable {
                                done.succeed(std::move(*result));
                            });
                        }
                        return;
                    } catch (...) {
                        error = std::current_exception();
                    }
                    // Sent once the handler has let go of it, so the waiting thread holds the last reference.
                    deliver([done, error = std::move(error)] { done.fail(error); });
                });
        }
        struct StopOnDrop {
            std::shared_ptr<std::stop_source> stop;
            ~StopOnDrop()
            {
                if (stop)
                    stop->request_stop();
            }
            StopOnDrop(std::shared_ptr<std::stop_source> s) : stop(std::move(s)) {}
            StopOnDrop(StopOnDrop&& other) noexcept : stop(std::move(other.stop)) {}
        };
        return StopOnDrop{stop};
    });
}

} // namespace plivok
