#include "kit/media/helper/ProcessLimits.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <new>
#include <optional>
#include <string>

namespace plivok {

namespace {

std::atomic<bool> outOfMemory{false};

/// The private writable memory the process holds now, as the kernel counts it against RLIMIT_DATA: what
/// the libraries brought, and with a sanitizer its shadow memory, which is reserved at start.
std::optional<std::uint64_t> dataHeld()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmData:"))
            return std::stoull(line.substr(7)) * 1024;
    return std::nullopt;
}

bool lower(int resource, rlim_t soft, rlim_t hard)
{
    rlimit now{};
    if (::getrlimit(resource, &now) != 0)
        return false;
    rlimit wanted{std::min(now.rlim_cur, soft), std::min(now.rlim_max, hard)};
    wanted.rlim_cur = std::min(wanted.rlim_cur, wanted.rlim_max);
    return ::setrlimit(resource, &wanted) == 0;
}

} // namespace

bool ProcessLimits::apply()
{
    std::set_new_handler([] {
        noteOutOfMemory();
        throw std::bad_alloc();
    });
    // Memory as RLIMIT_DATA rather than the address space: a movie is mapped whole to be cleaned, and a
    // read-only mapping of a file is not counted there.
    const auto held = dataHeld();
    if (!held)
        return false;
    const auto data = rlim_t(*held + mostMemory);
    // SIGXCPU at the soft limit ends the process; SIGKILL follows should something catch it.
    // No core dump: a crafted file that crashes a library would otherwise write one each time it is sent.
    return lower(RLIMIT_DATA, data, data) && lower(RLIMIT_CPU, rlim_t(mostSeconds), rlim_t(mostSeconds + 5))
           && lower(RLIMIT_CORE, 0, 0);
}

bool ProcessLimits::ranOutOfMemory()
{
    return outOfMemory.exchange(false);
}

void ProcessLimits::noteOutOfMemory()
{
    outOfMemory = true;
}

} // namespace plivok
