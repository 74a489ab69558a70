/*
 * Queues incoming bytes and writes them to a descriptor from worker threads, in order. The first
 * add to an idle writer starts drain, which takes the whole queue as one batch, writes it off the
 * thread, then reports the new end and wakes a waiting giver; bytes added meanwhile form the next
 * batch. The queue and counters are touched only on the owner's thread, so they need no lock. A
 * write failure is stored, ends the loop and is rethrown by add and finish.
 */
#include "kit/relay/ObjectWriter.h"

#include "base/Await.h"
#include "base/SystemError.h"

#include <QByteArray>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace plivok {

namespace {

/// Closes the descriptor when the last holder lets go, which may be a write still under way; a download
/// that ends well closes it itself, so that a write the file system put off and lost is told.
struct OpenFile {
    int fd;
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void close()
    {
        // The descriptor is given up before closing, so the destructor won't close the same number
        // again, even when this throws.
        if (const int code = closeWritten(std::exchange(fd, -1)))
            throw std::filesystem::filesystem_error("write", std::error_code(code, std::generic_category()));
    }
};

void writeAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    // One write may take only part of the bytes: if 600 of 1000 go out, the loop continues with
    // the remaining 400. An interrupted call wrote nothing and is simply repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::filesystem::filesystem_error("write", std::error_code(errno, std::generic_category()));
        }
        at += n;
        left -= std::size_t(n);
    }
}

} // namespace

struct ObjectWriter::State {
    std::shared_ptr<OpenFile> file;
    std::int64_t end = 0;
    Written written;
    std::deque<QByteArray> queue;
    // Includes the batch being written, not just what is in the queue, so the backlog limit covers
    // all bytes not yet on disk.
    std::int64_t queued = 0;
    bool draining = false;
    bool stopped = false;
    std::exception_ptr failure;
    std::function<void()> resume;
    std::vector<Completion<void>> finishing;
};

ObjectWriter::ObjectWriter(int fd, std::int64_t at, Written written) : state_(std::make_shared<State>())
{
    state_->file = std::make_shared<OpenFile>(fd);
    state_->end = at;
    state_->written = std::move(written);
}

ObjectWriter::~ObjectWriter()
{
    stop();
}

void ObjectWriter::add(std::span<const char> bytes)
{
    if (state_->failure)
        std::rethrow_exception(state_->failure);
    if (state_->stopped || bytes.empty())
        return;
    state_->queue.emplace_back(bytes.data(), qsizetype(bytes.size()));
    state_->queued += std::int64_t(bytes.size());
    // At most one drain runs at a time; a second would let two batches write to the file at once
    // and mix their order.
    if (!state_->draining) {
        state_->draining = true;
        scope_.spawn(drain(state_));
    }
}

bool ObjectWriter::ready(const std::function<void()>& resume)
{
    if (state_->failure || state_->stopped || state_->queued < backlog)
        return true; // with a failure, the next add throws it
    // There is one slot, so a later call replaces the earlier callback.
    state_->resume = resume;
    return false;
}

Task<void> ObjectWriter::drain(std::shared_ptr<State> state)
{
    while (!state->stopped && !state->failure && !state->queue.empty()) {
        std::vector<QByteArray> batch(std::make_move_iterator(state->queue.begin()),
                                      std::make_move_iterator(state->queue.end()));
        state->queue.clear();
        std::int64_t size = 0;
        for (const auto& piece : batch)
            size += piece.size();
        try {
            // The batch holds its own reference to the file, so the descriptor stays open, and its
            // number can't be reused, until the write returns.
            co_await offThread([file = state->file, batch = std::move(batch)] {
                for (const auto& piece : batch)
                    writeAll(file->fd, piece);
            });
            // Moves only after the whole batch succeeded. After a failure some of its bytes may be
            // in the file without being counted.
            state->end += size;
        } catch (...) {
            state->failure = std::current_exception();
        }
        // stop has already set the count to zero; subtracting this batch as well would make it
        // negative.
        if (state->stopped)
            break;
        state->queued -= size;
        // Either call may end the download and stop this writer: the loop reads the state afresh.
        if (!state->failure && state->written)
            state->written(state->end);
        // The slot is emptied before the call, so the callback runs once and may itself register a
        // new one through ready.
        if (state->resume && (state->failure || state->queued < backlog))
            std::exchange(state->resume, {})();
    }
    state->draining = false;
    for (const auto& done : std::exchange(state->finishing, {}))
        done.succeed();
}

Task<void> ObjectWriter::finish()
{
    // A local reference keeps the state alive across the waits below, even if the writer is
    // destroyed meanwhile.
    const auto state = state_;
    // Waiting for drain comes first, so the file is closed only after the last batch.
    if (state->draining)
        co_await suspend<void>([state](Completion<void> done) { state->finishing.push_back(std::move(done)); });
    // Closing may wait for the disk too.
    if (auto file = std::exchange(state->file, {}))
        co_await offThread([file = std::move(file), failed = bool(state->failure)]() mutable {
            // After a failed write the close result adds nothing, so the descriptor is just
            // released, still on the worker.
            if (!failed)
                file->close();
            file.reset();
        });
    if (state->failure)
        std::rethrow_exception(state->failure);
}

std::int64_t ObjectWriter::end() const
{
    return state_->end;
}

void ObjectWriter::stop()
{
    // A batch already handed to a worker isn't interrupted; drain sees this flag when it returns.
    state_->stopped = true;
    state_->queue.clear();
    state_->queued = 0;
    state_->resume = {};
    state_->written = {};
}

} // namespace plivok
