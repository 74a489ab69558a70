#include "kit/relay/ChunkPipeline.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace plivok {

namespace {

struct Slot {
    std::unique_ptr<std::uint8_t[]> in, out;
    std::size_t inLength = 0, outLength = 0;
    bool last = false;
};

/// Chunk j lives in slot j % depth from its reading until it is written. The counters say how far each
/// stage has come; a stage touches a slot only while the counters give it to that stage, so the bytes
/// themselves need no lock.
class Flow {
public:
    explicit Flow(const ChunkPipeline::Stages& stages) : stages_(stages)
    {
        for (Slot& slot : slots_) {
            slot.in = std::make_unique_for_overwrite<std::uint8_t[]>(stages.inputSize);
            slot.out = std::make_unique_for_overwrite<std::uint8_t[]>(stages.outputSize);
        }
    }

    void readAll()
    {
        try {
            std::uint64_t current = 0;
            if (!fill(current))
                return;
            for (;;) {
                if (slot(current).inLength < stages_.inputSize)
                    return publish(current, true);
                // A full chunk is the last only when nothing follows it.
                if (!fill(current + 1))
                    return;
                if (slot(current + 1).inLength == 0)
                    return publish(current, true);
                publish(current, false);
                ++current;
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    void transformAll()
    {
        pass(read_, transformed_, [&](Slot& s, std::uint64_t chunk) {
            s.outLength = stages_.transform({s.in.get(), s.inLength}, {s.out.get(), stages_.outputSize}, chunk, s.last);
        });
    }

    void writeAll()
    {
        pass(transformed_, written_, [&](Slot& s, std::uint64_t) {
            stages_.write({s.out.get(), s.outLength});
            total_ += std::int64_t(s.outLength);
        });
    }

    void fail(std::exception_ptr error)
    {
        {
            const std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::move(error);
            stopped_ = true;
        }
        changed_.notify_all();
    }

    /// Called once every thread has ended.
    std::int64_t result() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
        return total_;
    }

private:
    Slot& slot(std::uint64_t chunk) { return slots_[chunk % ChunkPipeline::depth]; }

    template <typename Ready>
    bool await(std::unique_lock<std::mutex>& lock, Ready ready)
    {
        changed_.wait(lock, [&] { return stopped_ || ready(); });
        return !stopped_;
    }

    /// Hands each chunk that the stage before has finished, counted by `before`, to `work`, and counts
    /// it in `after` once done; ends after the last chunk or when the flow stops.
    template <typename Work>
    void pass(const std::uint64_t& before, std::uint64_t& after, Work work)
    {
        try {
            for (std::uint64_t j = 0;; ++j) {
                {
                    std::unique_lock lock(mutex_);
                    if (!await(lock, [&] { return j < before; }))
                        return;
                }
                Slot& s = slot(j);
                // Read before the chunk is passed on: once it is, the slot may be filled anew.
                const bool last = s.last;
                work(s, j);
                {
                    const std::lock_guard lock(mutex_);
                    after = j + 1;
                }
                changed_.notify_all();
                if (last)
                    return;
            }
        } catch (...) {
            fail(std::current_exception());
        }
    }

    /// Waits until the chunk's slot is free, then reads into it. False when the flow stopped.
    bool fill(std::uint64_t chunk)
    {
        {
            std::unique_lock lock(mutex_);
            if (!await(lock, [&] { return chunk < written_ + ChunkPipeline::depth; }))
                return false;
        }
        Slot& s = slot(chunk);
        s.inLength = stages_.read({s.in.get(), stages_.inputSize});
        return true;
    }

    void publish(std::uint64_t chunk, bool last)
    {
        {
            const std::lock_guard lock(mutex_);
            slot(chunk).last = last;
            read_ = chunk + 1;
        }
        changed_.notify_all();
    }

    const ChunkPipeline::Stages& stages_;
    std::array<Slot, ChunkPipeline::depth> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t read_ = 0, transformed_ = 0, written_ = 0;
    bool stopped_ = false;
    std::exception_ptr failure_;
    std::int64_t total_ = 0; // the writer's alone until it has ended
};

} // namespace

std::int64_t ChunkPipeline::run(const Stages& stages)
{
    Flow flow(stages);
    {
        std::jthread reader, writer;
        try {
            reader = std::jthread([&] { flow.readAll(); });
            writer = std::jthread([&] { flow.writeAll(); });
            flow.transformAll();
        } catch (...) {
            flow.fail(std::current_exception()); // a thread that could not start
        }
    }
    return flow.result();
}

} // namespace plivok
