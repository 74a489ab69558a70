#pragma once

#include "base/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace plivok {

/// Writes a download's bytes to its open file in the order they came, on the thread pool, so that a
/// slow disk holds up the download and never the thread that hands the bytes over. It keeps at most
/// about `backlog` bytes that are not yet on disk: beyond that it asks the giver to wait. Handing over,
/// asking and being told all happen on one thread; the writes run elsewhere, one batch at a time.
class ObjectWriter {
public:
    static constexpr std::int64_t backlog = std::int64_t{8} << 20;
    /// Hears the end of what is on disk after each batch.
    using Written = std::function<void(std::int64_t end)>;

    /// Takes over `fd` and writes from its current position, which is `at` bytes into the file.
    ObjectWriter(int fd, std::int64_t at, Written written);
    /// Drops what waits; a batch under way ends on its own, and the file closes after it.
    ~ObjectWriter();
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    /// Queues a copy of `bytes`. Throws the failure of an earlier write.
    void add(std::span<const char> bytes);
    /// True while there is room. Otherwise `resume` is called once there is, or once a write failed;
    /// always later, never from inside this call.
    bool ready(const std::function<void()>& resume);
    /// Waits until everything queued is on disk and the file is closed. Throws the first failure.
    Task<void> finish();
    /// `at` plus the bytes written so far.
    [[nodiscard]] std::int64_t end() const;
    /// Nothing still queued is written, and nobody is told any more.
    void stop();

private:
    struct State;
    static Task<void> drain(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    Scope scope_;
};

} // namespace plivok
