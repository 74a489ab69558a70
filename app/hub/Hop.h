#pragma once

#include "base/Await.h"
#include "base/CrossThread.h"
#include "base/Task.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/// Work that a task hands to another thread and awaits, holding neither thread.
namespace plivok::Hop {

/// Wraps the main thread's task so that its result, or its loss, goes back to the one who asked.
template <class T>
using Wrap = std::function<Task<void>(Task<T>)>;

namespace detail {

// The way back to the asking task. Whoever delivers holds the lock, so the asking side can stop waiting
// at any moment without a late delivery reaching a dead object.
template <class T>
struct ReturnPath {
    std::mutex lock;
    QObject* home = nullptr;
    Completion<T> done;

    void deliver(T value)
    {
        std::lock_guard guard{lock};
        if (home == nullptr)
            return;
        CrossThread::post(home, [done = done, value = std::move(value)]() mutable { done.succeed(std::move(value)); });
        home = nullptr;
    }

    void fail(std::exception_ptr error)
    {
        std::lock_guard guard{lock};
        if (home == nullptr)
            return;
        CrossThread::post(home, [done = done, error = std::move(error)] { done.fail(error); });
        home = nullptr;
    }
};

// Lets the asking side stop waiting: a later delivery finds no home and goes nowhere.
template <class T>
struct Closer {
    std::shared_ptr<ReturnPath<T>> path;
    std::unique_ptr<QObject> home;
    ~Closer()
    {
        if (!path)
            return;
        std::lock_guard guard{path->lock};
        path->home = nullptr;
    }
    Closer(std::shared_ptr<ReturnPath<T>> p, std::unique_ptr<QObject> h) : path(std::move(p)), home(std::move(h)) {}
    Closer(Closer&& other) noexcept = default;
    Closer(const Closer&) = delete;
    Closer& operator=(const Closer&) = delete;
    Closer& operator=(Closer&&) = delete;
};

// The asking side's end: a home of its own on its own thread, gone when it stops waiting.
template <class T>
Closer<T> open(const std::shared_ptr<ReturnPath<T>>& path, Completion<T> done)
{
    auto home = std::make_unique<QObject>();
    std::lock_guard guard{path->lock};
    path->home = home.get();
    path->done = std::move(done);
    return Closer<T>{path, std::move(home)};
}

// Delivers the result when the main thread's task ends, or `otherwise` when it is destroyed first.
template <class T>
struct Answer {
    std::shared_ptr<ReturnPath<T>> path;
    T otherwise;
    std::optional<T> result;
    ~Answer() { path->deliver(result ? std::move(*result) : std::move(otherwise)); }
};

template <class T>
Task<void> answer(Task<T> work, std::shared_ptr<ReturnPath<T>> path, T otherwise)
{
    Answer<T> answer{std::move(path), std::move(otherwise), {}};
    answer.result = co_await std::move(work);
}

} // namespace detail

/// Calls `start` on `mainHome`'s thread with a Wrap, through which it starts the task whose result the
/// caller gets back on its own thread; `start` says false when it started nothing. The result is
/// `otherwise` when nothing was started, or when the task ended without one (cancelled or failed).
template <class T>
Task<T> toMain(QObject* mainHome, std::function<bool(const Wrap<T>&)> start, T otherwise)
{
    auto path = std::make_shared<detail::ReturnPath<T>>();
    co_return co_await suspend<T>([&](Completion<T> done) {
        auto closer = detail::open(path, std::move(done));
        CrossThread::post(mainHome, [path, start = std::move(start), otherwise]() mutable {
            const Wrap<T> wrap = [path, otherwise](Task<T> work) {
                return detail::answer<T>(std::move(work), path, otherwise);
            };
            if (!start(wrap))
                path->deliver(std::move(otherwise));
        });
        return closer;
    });
}

/// Runs `work` on `pool` and resumes the calling task on its own thread with its result or its error.
/// Unlike offThread, the calling thread may end first: a result that comes too late is dropped.
template <class T>
Task<T> onPool(QThreadPool* pool, std::function<T()> work)
{
    auto path = std::make_shared<detail::ReturnPath<T>>();
    co_return co_await suspend<T>([&](Completion<T> done) {
        auto closer = detail::open(path, std::move(done));
        CrossThread::released(pool);
        const CrossThread::Posting posting;
        pool->start([path, pool, work = std::move(work)] {
            CrossThread::acquired(pool);
            const plivok::detail::ThreadStateRelease release;
            try {
                path->deliver(work());
            } catch (...) {
                path->fail(std::current_exception());
            }
        });
        return closer;
    });
}

} // namespace plivok::Hop
