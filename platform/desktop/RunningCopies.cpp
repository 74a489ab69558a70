/*
 * Finds this user's other copies of the program by walking /proc, and ends them with signals. Each
 * poll of askToQuit scans afresh through list, so copies started meanwhile count too, and an empty
 * scan is its success. waitForExit stands apart: it watches one process by descriptor, or by
 * polling where it gets none, and needs no RunningCopies object.
 */
#include "platform/desktop/RunningCopies.h"

#include "platform/Process.h"
#include "platform/desktop/AppBundle.h"
#include "platform/desktop/ResolvedPath.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

RunningCopies::RunningCopies(Clock& clock, const fs::path& program, QStringList identifiers)
    : clock_(clock), program_(resolvedPath(program)), identifiers_(std::move(identifiers))
{
}

std::vector<pid_t> RunningCopies::list() const
{
    std::vector<pid_t> copies;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const auto name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = pid_t(std::stol(name));
        struct stat info{};
        // A process that ended since the listing fails the stat and is passed over.
        if (pid == ::getpid() || ::stat(entry.path().c_str(), &info) != 0 || info.st_uid != ::getuid())
            continue;
        const auto executable = ProcessRunner::executableOf(pid);
        if (!executable)
            continue;
        // A copy may run from another place, so a path mismatch still leaves the bundle's
        // identifier to decide.
        bool copy = *executable == program_;
        if (!copy)
            if (const auto bundle = AppBundle::containing(*executable))
                if (const auto version = bundle->version())
                    copy = identifiers_.contains(version->identifier);
        if (copy)
            copies.push_back(pid);
    }
    return copies;
}

Task<bool> RunningCopies::askToQuit()
{
    auto copies = list();
    if (copies.empty())
        co_return true;
    for (const auto pid : copies)
        ::kill(pid, SIGTERM);
    // Forty polls of 100 ms give 4 s in all; SIGKILL goes out once, at poll 26, which leaves 14
    // polls, or 1.4 s, for it to take effect.
    for (int poll = 1; poll <= 40; ++poll) {
        co_await clock_.sleep(std::chrono::milliseconds{100});
        copies = list();
        if (copies.empty())
            co_return true;
        if (poll == 26)
            for (const auto pid : copies)
                ::kill(pid, SIGKILL);
    }
    co_return false;
}

Task<bool> RunningCopies::waitForExit(Clock& clock, pid_t pid, Duration limit)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        if (errno == ESRCH)
            co_return true;
        // Without process descriptors, look now and then.
        const auto deadline = clock.uptime() + limit;
        while (clock.uptime() < deadline) {
            // Signal 0 sends nothing and only tests existence; EPERM means the process is there,
            // so only ESRCH counts as ended.
            if (::kill(pid, 0) != 0 && errno == ESRCH)
                co_return true;
            co_await clock.sleep(std::chrono::milliseconds{40});
        }
        // The process may have ended during the last sleep, and a zero `limit` skips the loop
        // altogether.
        co_return ::kill(pid, 0) != 0 && errno == ESRCH;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    co_return co_await suspend<bool>([&clock, fd, limit](const Completion<bool>& done) {
        struct Watch {
            std::unique_ptr<QSocketNotifier> notifier;
            Timer timer;
        };
        auto watch = std::make_unique<Watch>();
        // A process descriptor turns readable when its process ends, so the notifier's signal is
        // the answer and nothing is read.
        watch->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, [done] { done.succeed(true); });
        watch->timer = clock.after(limit, [done] { done.succeed(false); });
        return watch;
    });
}

} // namespace plivok
