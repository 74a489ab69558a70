/*
 * Keeps armed faults in three separate maps by request path, all under one mutex, since tests arm
 * them while serving threads use them up. A path can hold a refusal, a cut and a pause at once;
 * arming the same kind again replaces what was left of it.
 */
#include "tools/relay/RelayFaults.h"

namespace plivok {

void RelayFaults::failNext(const std::string& path, int count, int status)
{
    const std::lock_guard hold(lock_);
    failures_[path] = {count, status, 0, {}};
}

void RelayFaults::cutAfter(const std::string& path, std::int64_t bytes, int count)
{
    const std::lock_guard hold(lock_);
    cuts_[path] = {count, 0, bytes, {}};
}

void RelayFaults::slowBody(const std::string& path, std::chrono::milliseconds pause, int count)
{
    const std::lock_guard hold(lock_);
    slows_[path] = {count, 0, 0, pause};
}

void RelayFaults::clear()
{
    const std::lock_guard hold(lock_);
    failures_.clear();
    cuts_.clear();
    slows_.clear();
}

bool RelayFaults::use(std::map<std::string, Armed>& armed, const std::string& path, Armed& found)
{
    const auto entry = armed.find(path);
    if (entry == armed.end())
        return false;
    found = entry->second;
    // The entry goes with its last use: a count of 2 hits two requests and the third finds
    // nothing. A count of 0 or less still hits one.
    if (--entry->second.count <= 0)
        armed.erase(entry);
    return true;
}

std::optional<int> RelayFaults::refusal(const std::string& path)
{
    const std::lock_guard hold(lock_);
    Armed found;
    if (!use(failures_, path, found))
        return std::nullopt;
    return found.status;
}

RelayFaults::Plan RelayFaults::take(const std::string& path)
{
    const std::lock_guard hold(lock_);
    Plan plan;
    Armed found;
    if (use(cuts_, path, found))
        plan.cutAfter = found.bytes;
    if (use(slows_, path, found))
        plan.pause = found.pause;
    return plan;
}

} // namespace plivok
