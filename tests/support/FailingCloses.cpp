/*
 * Takes the place of close() through the linker's wrapping: a wrapped call lands in __wrap_close,
 * which checks the descriptor against shared settings and either damages the file or hands the
 * call straight to the real close. A FailingCloses object sets those settings under the lock and
 * its destructor clears them. There is one configuration for the whole process, so two objects
 * must not overlap.
 */
#include "tests/support/FailingCloses.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int __real_close(int fd); // NOLINT(bugprone-reserved-identifier)

namespace {

struct Failing {
    std::string folder;
    bool told = false;
    std::string name;
};

std::mutex lock;
std::optional<Failing> failing;
std::atomic<int> failures{0};

/// The path a descriptor of a written file stands for, or nothing.
std::optional<std::string> writtenPath(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        return std::nullopt;
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    if (length <= 0)
        return std::nullopt;
    return std::string(path, std::size_t(length));
}

} // namespace

extern "C" int __wrap_close(int fd) // NOLINT(bugprone-reserved-identifier)
{
    std::optional<Failing> now;
    {
        // Copied out so that the lock is not held during the system calls below.
        const std::lock_guard held(lock);
        now = failing;
    }
    const auto path = now ? writtenPath(fd) : std::nullopt;
    if (!path || !path->starts_with(now->folder)
        || !std::filesystem::path(*path).filename().string().starts_with(now->name))
        return __real_close(fd);
    struct stat status{};
    // Cut through the descriptor while it is still open: 1001 bytes leave 500.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        (void)::ftruncate(fd, status.st_size / 2);
    failures.fetch_add(1);
    __real_close(fd);
    if (!now->told)
        return 0;
    // Set after the real close, which may itself change errno.
    errno = EIO;
    return -1;
}

namespace plivok::test {

FailingCloses::FailingCloses(const std::filesystem::path& folder, bool told, std::string name)
{
    const std::lock_guard held(lock);
    // The links in /proc show resolved paths, so the folder is resolved too; the slash at the end
    // keeps /tmp/a from matching /tmp/ab.
    failing = Failing{std::filesystem::weakly_canonical(folder).string() + "/", told, std::move(name)};
    failures = 0;
}

FailingCloses::~FailingCloses()
{
    const std::lock_guard held(lock);
    failing.reset();
}

int FailingCloses::failed() const
{
    return failures.load();
}

} // namespace plivok::test
