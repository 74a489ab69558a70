/*
 * Keeps the armed faults and hands them to the server's threads, all behind one mutex. The setters
 * arm them; spoiled() and pause() look one up for a path and use up counted ones, while log() and
 * relayIsDown() only read. Holding works apart from these, with a condition variable that parks
 * threads until release().
 */
#include "tools/serwer/SerwerFaults.h"

namespace plivok {

void SerwerFaults::spoil(Signature what, std::string path, int count)
{
    const std::lock_guard hold(lock_);
    signatures_.push_back({std::move(path), count, what, {}});
}

void SerwerFaults::slow(std::chrono::milliseconds pause, std::string path, int count)
{
    const std::lock_guard hold(lock_);
    pauses_.push_back({std::move(path), count, Signature::dropped, pause});
}

void SerwerFaults::hold(std::string path)
{
    const std::lock_guard hold(lock_);
    held_ = std::move(path);
}

void SerwerFaults::release()
{
    {
        const std::lock_guard hold(lock_);
        held_.reset();
    }
    released_.notify_all();
}

int SerwerFaults::held() const
{
    const std::lock_guard hold(lock_);
    return waiting_;
}

void SerwerFaults::waitIfHeld(const std::string& path)
{
    std::unique_lock hold(lock_);
    if (held_ != path)
        return;
    ++waiting_;
    // Waiting gives up the mutex, so release() and held() can get in; the predicate sends a thread
    // woken without cause back to sleep.
    released_.wait(hold, [&] { return held_ != path; });
    --waiting_;
}

void SerwerFaults::rewriteEntry(std::int64_t n)
{
    const std::lock_guard hold(lock_);
    log_.rewritten = n;
}

void SerwerFaults::shortenLog(std::int64_t entries)
{
    const std::lock_guard hold(lock_);
    log_.shortenedBy = entries;
}

void SerwerFaults::cutLog(std::int64_t entries)
{
    const std::lock_guard hold(lock_);
    log_.cutBy = entries;
}

void SerwerFaults::relayDown(bool down)
{
    const std::lock_guard hold(lock_);
    relayDown_ = down;
}

// Leaves a held path alone, so answers waiting there still need release().
void SerwerFaults::clear()
{
    const std::lock_guard hold(lock_);
    signatures_.clear();
    pauses_.clear();
    log_ = {};
    relayDown_ = false;
}

// Takes no lock itself, so callers hold lock_. The earliest armed match wins. With count 2 the
// first call leaves 1 and the second removes the entry; a negative count is never lowered.
std::optional<SerwerFaults::Armed> SerwerFaults::take(std::vector<Armed>& armed, const std::string& path)
{
    for (auto it = armed.begin(); it != armed.end(); ++it) {
        if (!it->path.empty() && it->path != path)
            continue;
        // Copied first, because erase() invalidates the iterator.
        const Armed found = *it;
        if (it->count > 0 && --it->count == 0)
            armed.erase(it);
        return found;
    }
    return std::nullopt;
}

std::optional<SerwerFaults::Signature> SerwerFaults::spoiled(const std::string& path)
{
    const std::lock_guard hold(lock_);
    const auto found = take(signatures_, path);
    if (!found)
        return std::nullopt;
    return found->what;
}

std::chrono::milliseconds SerwerFaults::pause(const std::string& path)
{
    const std::lock_guard hold(lock_);
    const auto found = take(pauses_, path);
    return found ? found->pause : std::chrono::milliseconds{0};
}

SerwerFaults::Log SerwerFaults::log() const
{
    const std::lock_guard hold(lock_);
    return log_;
}

bool SerwerFaults::relayIsDown() const
{
    const std::lock_guard hold(lock_);
    return relayDown_;
}

} // namespace plivok
