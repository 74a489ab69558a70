#pragma once

#include "base/Await.h"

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
    /// Waits for the call that runs; whoever waited for an answer is gone by then.
    ~KeyringWorker() { pool_.waitForDone(); }
    KeyringWorker(const KeyringWorker&) = delete;
    KeyringWorker& operator=(const KeyringWorker&) = delete;

    /// Awaitable: `work` on the keyring's thread, its result or its exception back on this one.
    template <class Work>
    auto run(Work work)
    {
        return offThread(std::move(work), &pool_);
    }

    [[nodiscard]] QThreadPool& pool() { return pool_; }

private:
    QThreadPool pool_;
};

} // namespace plivok
