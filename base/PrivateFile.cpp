#include "base/PrivateFile.h"

#include "base/SystemError.h"

#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

const char* describe(PrivateFileError::Case reason)
{
    switch (reason) {
    case PrivateFileError::Case::folder:
        return "cannot make the folder of";
    case PrivateFileError::Case::write:
        return "cannot write";
    case PrivateFileError::Case::publish:
        return "cannot put in place";
    case PrivateFileError::Case::exists:
        return "already exists:";
    }
    return "cannot write";
}

/// Closes the descriptor on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    /// Closing can report a failed write back; that counts.
    bool close()
    {
        errno = closeWritten(std::exchange(fd_, -1));
        return errno == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const auto written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

void syncFolder(const fs::path& folder)
{
    Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.valid())
        ::fsync(dir.get()); // durability of the name only; the content is already safe
}

fs::path folderOf(const fs::path& target)
{
    const auto folder = target.parent_path();
    return folder.empty() ? fs::path{"."} : folder;
}

/// Makes a new file at `path` with `mode`, filled by `fill(fd)` and flushed to disk; removes it again on failure.
template <class Fill>
void createFlushed(const fs::path& path, mode_t mode, Fill fill)
{
    Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode)};
    if (!file.valid())
        throw PrivateFileError(PrivateFileError::Case::write, path, errno);
    errno = 0;
    if (!fill(file.get()) || ::fsync(file.get()) != 0 || !file.close()) {
        const int code = errno;
        ::unlink(path.c_str());
        throw PrivateFileError(PrivateFileError::Case::write, path, code);
    }
}

/// Gives the name `to` to the file `from` unless the name is taken. Returns errno, or 0.
int renameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag still refuse to link over an existing name.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

PrivateFileError::PrivateFileError(Case reason, const fs::path& path, int code)
    : std::runtime_error(std::string(describe(reason)) + " " + path.string()
                         + (code ? std::string(": ") + std::generic_category().message(code) : std::string())),
      reason_(reason),
      code_(code)
{
}

fs::path PrivateFile::temporaryFor(const fs::path& target)
{
    const auto uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    std::string name = "." + target.filename().string() + "." + uuid + ".part";
    // A long target leaves no room for the rest in the 255 bytes a name may have; the id alone is unique.
    if (name.size() > 255)
        name = "." + uuid + ".part";
    return folderOf(target) / name;
}

bool PrivateFile::isTemporaryName(std::string_view name)
{
    // "." NAME "." UUID ".part", or "." UUID ".part" where NAME would not fit; the UUID in upper case.
    constexpr std::string_view suffix = ".part";
    constexpr std::size_t uuidSize = 36;
    if (!name.starts_with('.') || !name.ends_with(suffix) || name.size() < 1 + uuidSize + suffix.size())
        return false;
    const auto uuid = name.substr(name.size() - suffix.size() - uuidSize, uuidSize);
    for (std::size_t i = 0; i < uuidSize; ++i) {
        const char c = uuid[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    const auto before = name.substr(0, name.size() - suffix.size() - uuidSize);
    return before == "." || (before.size() >= 3 && before.ends_with('.'));
}

void PrivateFile::sweepTemporaries(const fs::path& folder)
{
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code ignored;
        if (isTemporaryName(it->path().filename().string())
            && it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}

void PrivateFile::write(const QByteArray& bytes, const fs::path& target)
{
    const auto folder = folderOf(target);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw PrivateFileError(PrivateFileError::Case::folder, target, error.value());

    const auto temporary = temporaryFor(target);
    createFlushed(temporary, 0600, [&](int fd) { return writeAll(fd, bytes.constData(), std::size_t(bytes.size())); });
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        throw PrivateFileError(PrivateFileError::Case::publish, target, code);
    }
    syncFolder(folder);
}

std::optional<QByteArray> PrivateFile::read(const fs::path& path)
{
    std::error_code ignored;
    return read(path, ignored);
}

std::optional<QByteArray> PrivateFile::read(const fs::path& path, std::error_code& why)
{
    why.clear();
    const auto failed = [&why](std::errc error) {
        why = std::make_error_code(error);
        return std::nullopt;
    };
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (!file.valid())
        return failed(std::errc(errno));
    struct stat about{};
    if (::fstat(file.get(), &about) != 0)
        return failed(std::errc(errno));
    if (!S_ISREG(about.st_mode))
        return failed(S_ISDIR(about.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const auto got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(std::errc(errno));
        }
        if (got == 0)
            return content;
        content.append(buffer, qsizetype(got));
    }
}

bool PrivateFile::unreadableNow(const std::error_code& why)
{
    // What stands in the file's place for good (nothing, a folder, a pipe or a socket, a path through a
    // file or a loop of links) is not a passing error.
    return why && why != std::errc::no_such_file_or_directory && why != std::errc::is_a_directory
           && why != std::errc::invalid_argument && why != std::errc::not_a_directory
           && why != std::errc::no_such_device_or_address && why != std::errc::too_many_symbolic_link_levels;
}

void PrivateFile::publishNoReplace(const fs::path& from, const fs::path& to)
{
    const int code = renameNoReplace(from, to);
    if (code == 0) {
        syncFolder(folderOf(to));
        return;
    }
    if (code == EEXIST)
        throw PrivateFileError(PrivateFileError::Case::exists, to, code);
    if (code != EXDEV)
        throw PrivateFileError(PrivateFileError::Case::publish, to, code);

    // Another file system: a full copy under a hidden name first, so the name never shows a part.
    Descriptor source{::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    struct stat about{};
    if (!source.valid() || ::fstat(source.get(), &about) != 0 || !S_ISREG(about.st_mode))
        throw PrivateFileError(PrivateFileError::Case::publish, from, source.valid() ? EXDEV : errno);
    const auto temporary = temporaryFor(to);
    const mode_t mode = about.st_mode & 07777;
    createFlushed(temporary, mode, [&](int target) {
        char buffer[1 << 16];
        for (;;) {
            const auto got = ::read(source.get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got == 0 && ::fchmod(target, mode) == 0; // the copy keeps its mode, whatever the umask
            if (!writeAll(target, buffer, std::size_t(got)))
                return false;
        }
    });
    if (const int published = renameNoReplace(temporary, to); published != 0) {
        ::unlink(temporary.c_str());
        throw PrivateFileError(published == EEXIST ? PrivateFileError::Case::exists : PrivateFileError::Case::publish,
                               to, published);
    }
    syncFolder(folderOf(to));
    ::unlink(from.c_str());
}

} // namespace plivok
