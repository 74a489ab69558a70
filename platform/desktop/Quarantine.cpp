/*
 * Tags a received file with its publisher and origin as extended attributes and strips its execute
 * bits through one descriptor, then clears those attributes from a tree when asked, with attribute
 * failures left unreported.
 */
#include "platform/desktop/Quarantine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr const char* publisher = "user.xdg.publisher";
constexpr const char* originUrl = "user.xdg.origin.url";

} // namespace

bool Quarantine::mark(const fs::path& file, const std::optional<QString>& origin)
{
    // O_NOFOLLOW fails on a link in the last component, and O_NONBLOCK keeps a FIFO without a
    // writer from hanging the call.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info{};
    bool ok = ::fstat(fd, &info) == 0;
    // Mode 0755 becomes 0644; set-id and sticky bits stay, and directories are left alone.
    if (ok && S_ISREG(info.st_mode) && (info.st_mode & 0111))
        ok = ::fchmod(fd, info.st_mode & 07666 & ~mode_t(0111)) == 0;
    static constexpr char name[] = "Plivok";
    ::fsetxattr(fd, publisher, name, sizeof name - 1, 0);
    if (origin) {
        const auto value = origin->toUtf8();
        ::fsetxattr(fd, originUrl, value.constData(), size_t(value.size()), 0);
    }
    ::close(fd);
    return ok;
}

void Quarantine::lift(const fs::path& tree)
{
    const auto clear = [](const fs::path& path) {
        ::lremovexattr(path.c_str(), publisher);
        ::lremovexattr(path.c_str(), originUrl);
    };
    // The walk below does not yield `tree` itself; for a plain file it fails at once and this call
    // is all that is needed.
    clear(tree);
    std::error_code error;
    for (fs::recursive_directory_iterator it(tree, error), end; !error && it != end; it.increment(error))
        clear(it->path());
}

} // namespace plivok
