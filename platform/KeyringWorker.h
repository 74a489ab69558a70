#pragma once

#include "base/Await.h"
#include "base/CrossThread.h"

#include <QThreadPool>

namespace plivok {

/// The one thread on which the keychain is asked. A keychain that is slow, or waits for its owner to
/// type a password, then holds only this queue, never the interface. The calls run one at a time in the
/// order they were made, and their answers come back in that order.
class KeyringWorker {
public:
    KeyringWorker()
    {
        pool_.setMaxThreadCount(1);
        pool_.setExpiryTimeout(-1);
    }
    /// Waits for the calls still queued; whoever waited for an answer is gone by then, and what they did
    /// comes before whatever follows here.
    ~KeyringWorker()
    {
        pool_.waitForDone();
        CrossThread::acquired(&finished_);
    }
    KeyringWorker(const KeyringWorker&) = delete;
    KeyringWorker& operator=(const KeyringWorker&) = delete;

    /// Awaitable: `work` on the keyring's thread, its result or its exception back on this one.
    template <class Work>
    auto run(Work work)
    {
        return offThread(
            [work = std::move(work), finished = &finished_]() mutable {
                const Finished done{finished};
                return work();
            },
            &pool_);
    }

    /// `work` on the keyring's thread after the calls before it, with no answer to wait for.
    template <class Work>
    void post(Work work)
    {
        CrossThread::released(&pool_);
        const CrossThread::Posting posting;
        pool_.start([work = std::move(work), this]() mutable {
            CrossThread::acquired(&pool_);
            const Finished done{&finished_};
            work();
        });
    }

    [[nodiscard]] QThreadPool& pool() { return pool_; }

private:
    /// Marks the end of a call, for the sanitizer to order it before the destructor.
    struct Finished {
        const int* mark;
        ~Finished() { CrossThread::released(mark); }
    };

    int finished_ = 0;
    QThreadPool pool_;
};

} // namespace plivok
