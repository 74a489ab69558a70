#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <latch>
#include <utility>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLIVOK_THREAD_SANITIZER 1
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif
#endif

/// Work handed to an object on another thread's event loop. Qt orders everything the sender did before
/// the work runs, and, for a blocking hand-over, everything the work did before the sender goes on; it
/// does so through locks that ThreadSanitizer cannot see into, so under it the same order is declared.
namespace plivok::CrossThread {

/// Qt builds the posted call in memory that only the receiver touches next; what is written there on
/// the way is ordered by Qt's own lock and is kept out of the sanitizer's view.
struct Posting {
    Posting()
    {
#ifdef PLIVOK_THREAD_SANITIZER
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
    }
    ~Posting()
    {
#ifdef PLIVOK_THREAD_SANITIZER
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
#endif
    }
    Posting(const Posting&) = delete;
    Posting& operator=(const Posting&) = delete;
};

/// The order is the receiving queue's: a thread's posted work, or a pool's waiting work, is what the two
/// threads share.
inline void released([[maybe_unused]] const void* queue)
{
#ifdef PLIVOK_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(queue));
#endif
}

inline void acquired([[maybe_unused]] const void* queue)
{
#ifdef PLIVOK_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(queue));
#endif
}

/// Work handed to another thread's queue. Whether it runs there or is dropped with the queue at the end,
/// what it holds is touched only after the hand-over has been seen.
template <class Work>
class Delivery {
public:
    Delivery(QThread* queue, Work work) : queue_(queue), work_(std::move(work)) {}
    Delivery(Delivery&&) noexcept = default;
    Delivery& operator=(Delivery&&) = delete;
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;
    ~Delivery() { acquired(queue_); }

    void operator()()
    {
        acquired(queue_);
        work_();
    }

private:
    QThread* queue_;
    Work work_;
};

/// Runs `work` on `target`'s thread, later.
template <class Work>
void post(QObject* target, Work work)
{
    QThread* queue = target->thread();
    released(queue);
    const Posting posting;
    QMetaObject::invokeMethod(target, Delivery<Work>{queue, std::move(work)}, Qt::QueuedConnection);
}

/// Runs `work` on `target`'s thread and returns once it has run. Never from that thread. The wait is a
/// latch rather than Qt's blocking call, so the order back to the caller is one the sanitizer sees too.
template <class Work>
void run(QObject* target, Work work)
{
    std::latch ran{1};
    post(target, [&work, &ran] {
        work();
        ran.count_down();
    });
    ran.wait();
}

} // namespace plivok::CrossThread
