/*
 * Opens a path for reading and refuses kinds of file the caller does not admit, with an error that
 * names the kind found. The type is judged on the open descriptor, so it belongs to the very file
 * that will be read. The object owns that descriptor until it is moved from or released, and −1
 * marks that it holds none.
 */
#include "base/ReadableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace plivok {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// Regular files pass under either setting; allButStreams also lets devices through, but not pipes,
// sockets or folders.
bool admitted(mode_t mode, ReadableFile::Admits admits)
{
    if (S_ISREG(mode))
        return true;
    return admits == ReadableFile::Admits::allButStreams && !S_ISFIFO(mode) && !S_ISSOCK(mode) && !S_ISDIR(mode);
}

const char* kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a pipe, not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    if (S_ISDIR(mode))
        return "a folder, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a regular file";
    return "not a regular file";
}

} // namespace

NotAFileError NotAFileError::of(mode_t mode, const fs::path& path)
{
    return NotAFileError(kindOf(mode), path,
                         std::make_error_code(S_ISDIR(mode) ? std::errc::is_a_directory : std::errc::invalid_argument));
}

ReadableFile ReadableFile::open(const fs::path& path, Admits admits)
{
    int fd = -1;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, because the stat() below may overwrite errno.
        const int error = errno;
        // A socket, or a device with nothing behind it, cannot be opened at all: say what it is when
        // that is what the reader refuses anyway.
        struct stat found{};
        if ((error == ENXIO || error == ENODEV || error == EOPNOTSUPP) && ::stat(path.c_str(), &found) == 0
            && !admitted(found.st_mode, admits))
            throw NotAFileError::of(found.st_mode, path);
        fail("open", path, error);
    }
    struct stat status{};
    // Takes ownership before the checks, so that each throw below closes the descriptor.
    ReadableFile file{fd, status};
    if (::fstat(fd, &file.status_) != 0)
        fail("stat", path, errno);
    if (!admitted(file.status_.st_mode, admits))
        throw NotAFileError::of(file.status_.st_mode, path);
    // Non-blocking mode was needed only for the open. It is cleared so that a read from an
    // admitted device waits for data instead of failing with EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        fail("fcntl", path, errno);
    return file;
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), status_(other.status_) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept
{
    // Without this test, a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        status_ = other.status_;
    }
    return *this;
}

ReadableFile::~ReadableFile()
{
    if (fd_ >= 0)
        ::close(fd_); // only read from: a failed close loses nothing
}

// The caller must close the descriptor from here on; the destructor then sees −1 and does nothing.
int ReadableFile::release()
{
    return std::exchange(fd_, -1);
}

} // namespace plivok
