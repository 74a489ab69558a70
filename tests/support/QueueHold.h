#pragma once

#include <memory>
#include <semaphore>
#include <utility>

namespace plivok::test {

/// Holds a worker's queue from the moment it is made until release(), or until it goes: a test that
/// stops at a failed assertion never leaves the worker waiting for ever, so the worker's destructor,
/// which waits for its queue, ends. The worker may outlive it.
class QueueHold {
public:
    template <class Worker>
    explicit QueueHold(Worker& worker)
    {
        worker.post([gate = gate_] { gate->acquire(); });
    }
    ~QueueHold() { release(); }
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;

    /// Lets the queue go on; once is enough.
    void release()
    {
        if (std::exchange(held_, false))
            gate_->release();
    }

private:
    /// Shared with the job that waits on it, which may still be waking when this is gone.
    std::shared_ptr<std::binary_semaphore> gate_ = std::make_shared<std::binary_semaphore>(0);
    bool held_ = true;
};

} // namespace plivok::test
