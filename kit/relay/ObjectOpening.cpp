/*
 * Decrypts a sealed object on a detached thread while its download is still appending to it. The
 * thread and its owner share one State, kept alive by shared pointers and guarded by its lock. The
 * owner raises the on-disk mark through reached, and the thread sleeps in beyond until there is
 * more to read. Either finish marks the download complete and waits for the result, or the
 * destructor makes the next call to beyond throw and so unwinds the decryption.
 */
#include "kit/relay/ObjectOpening.h"

#include "base/Await.h"
#include "kit/relay/RelayCrypto.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace plivok {

namespace {

/// Thrown into the opening thread when the download will write no more.
struct GivenUp {};

// Counts across every opening in the process, while each State has its own lock, so the counter
// has to be atomic.
std::atomic<std::size_t> waitingNow{0};

} // namespace

struct ObjectOpening::State {
    std::mutex lock;
    std::condition_variable changed;
    std::int64_t onDisk = 0;
    bool downloaded = false; // the download succeeded: no byte will come or change any more
    bool givenUp = false;
    bool ended = false;
    std::exception_ptr failure;

    // Blocks until more than `at` bytes are on disk. With 100 on disk, beyond(100) sleeps, and
    // reached(250) wakes it to return 250. After the download has succeeded it returns at once, so
    // a result no greater than `at` means the object ends there. Giving up is tested first and
    // wins even when bytes are available.
    std::int64_t beyond(std::int64_t at)
    {
        std::unique_lock hold(lock);
        const auto ready = [&] { return onDisk > at || downloaded || givenUp; };
        if (!ready()) {
            ++waitingNow;
            changed.wait(hold, ready);
            --waitingNow;
        }
        if (givenUp)
            throw GivenUp{};
        return onDisk;
    }
};

ObjectOpening::ObjectOpening(std::filesystem::path sealed, std::int64_t size, std::filesystem::path plain, ShareKey key,
                             std::int64_t index)
    : state_(std::make_shared<State>())
{
    // Detached: it holds what it needs, so the one who gives up never waits for it.
    std::thread([state = state_, sealed = std::move(sealed), size, plain = std::move(plain), key = std::move(key),
                 index] {
        std::exception_ptr failure;
        try {
            RelayCrypto::decryptGrowing(
                sealed, size, [&state](std::int64_t at) { return state->beyond(at); }, plain, key, index);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard hold(state->lock);
        // The owner may give up after the last call to beyond, when no exception can stop the
        // decryption any more; the finished plaintext is then removed here.
        if (!failure && state->givenUp) {
            std::error_code ignored;
            std::filesystem::remove(plain, ignored); // nobody takes it any more
        }
        state->failure = failure;
        state->ended = true;
        state->changed.notify_all();
    }).detach();
}

ObjectOpening::~ObjectOpening()
{
    const std::lock_guard hold(state_->lock);
    if (state_->ended && !state_->failure)
        return;
    state_->givenUp = true;
    state_->changed.notify_all();
}

void ObjectOpening::reached(std::int64_t bytes)
{
    const std::lock_guard hold(state_->lock);
    // The mark only rises, so a repeated or lower count neither takes bytes back from the reader
    // nor wakes it.
    if (bytes <= state_->onDisk)
        return;
    state_->onDisk = bytes;
    state_->changed.notify_all();
}

std::size_t ObjectOpening::waiting()
{
    return waitingNow.load();
}

Task<void> ObjectOpening::finish()
{
    {
        const std::lock_guard hold(state_->lock);
        state_->downloaded = true;
        state_->changed.notify_all();
    }
    // The wait blocks a worker, and the lambda holds its own reference to the state, so it doesn't
    // depend on this object staying alive.
    co_await offThread([state = state_] {
        std::unique_lock hold(state->lock);
        state->changed.wait(hold, [&] { return state->ended; });
        if (state->failure)
            std::rethrow_exception(state->failure);
    });
}

} // namespace plivok
