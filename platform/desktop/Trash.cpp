#include "platform/desktop/Trash.h"

#include "platform/desktop/DesktopError.h"
#include "platform/desktop/ResolvedPath.h"

#include <QByteArray>
#include <QDateTime>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

bool makeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return false;
    struct stat info{};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

/// The mount point of the file system that holds `path`: the highest folder above it on the same device.
fs::path topOf(const fs::path& path)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0)
        return "/";
    auto top = path.parent_path();
    while (top.has_parent_path() && top != top.root_path()) {
        struct stat above{};
        if (::stat(top.parent_path().c_str(), &above) != 0 || above.st_dev != info.st_dev)
            break;
        top = top.parent_path();
    }
    return top;
}

struct Slot {
    fs::path files;
    fs::path info;
};

/// Reserves a name in `trash` by making its record first, as every Trash user does, so that two of them
/// never pick the same name.
Slot reserve(const fs::path& trash, const fs::path& item, const QByteArray& recordedPath, WallTime when)
{
    if (!makeFolder(trash / "files") || !makeFolder(trash / "info"))
        throw DesktopError(DesktopError::Case::trash, trash, errno);
    ::chmod(trash.c_str(), 0700);
    const auto stem = item.stem().string();
    const auto extension = item.extension().string();
    const auto date =
        QDateTime::fromSecsSinceEpoch(std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count())
            .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
            .toUtf8();
    QByteArray record = "[Trash Info]\nPath=";
    record.append(QUrl::toPercentEncoding(recordedPath, "/")).append("\nDeletionDate=").append(date).append('\n');
    for (int n = 1; n < 10000; ++n) {
        const auto name = n == 1 ? item.filename().string() : (stem + ' ').append(std::to_string(n)).append(extension);
        const auto info = trash / "info" / (name + ".trashinfo");
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw DesktopError(DesktopError::Case::trash, info, errno);
        }
        const bool written = ::write(fd, record.constData(), size_t(record.size())) == record.size();
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(info.c_str());
            throw DesktopError(DesktopError::Case::trash, info, errno);
        }
        if (fs::exists(fs::symlink_status(trash / "files" / name))) {
            ::unlink(info.c_str());
            continue;
        }
        return {trash / "files" / name, info};
    }
    throw DesktopError(DesktopError::Case::trash, trash, EEXIST);
}

fs::path resolvedPlace(const fs::path& item)
{
    const auto absolute = fs::absolute(item).lexically_normal();
    return resolvedPath(absolute.parent_path()) / absolute.filename();
}

} // namespace

Trash::Trash(const fs::path& dataHome) : home_(dataHome / "Trash") {}

fs::path Trash::put(const fs::path& item, WallTime when) const
{
    return put(item, when, item);
}

fs::path Trash::put(const fs::path& item, WallTime when, const fs::path& originally) const
{
    // The folders above are resolved, so that the file system's top and the record's path are those of
    // where the item really lies, however it was reached; the item's own name stays, so that a link goes
    // to the Trash itself and not what it points to.
    const auto absolute = resolvedPlace(item);
    const auto recorded = resolvedPlace(originally);
    const QByteArray original = QByteArray::fromStdString(recorded.string());

    auto slot = reserve(home_, recorded, original, when);
    if (::rename(absolute.c_str(), slot.files.c_str()) == 0)
        return slot.files;
    const int moveError = errno;
    if (moveError != EXDEV) {
        ::unlink(slot.info.c_str());
        throw DesktopError(DesktopError::Case::trash, absolute, moveError);
    }

    // On another file system: its own Trash keeps the move a rename. Its records name paths from its top.
    const auto top = topOf(absolute);
    const auto own = top / (".Trash-" + std::to_string(::getuid()));
    try {
        const auto relative = QByteArray::fromStdString(recorded.lexically_relative(top).string());
        auto there = reserve(own, recorded, relative, when);
        if (::rename(absolute.c_str(), there.files.c_str()) == 0) {
            ::unlink(slot.info.c_str());
            return there.files;
        }
        ::unlink(there.info.c_str());
    } catch (const DesktopError&) {
    }

    // Else a copy into the home Trash, and the original goes only once the copy is whole.
    std::error_code error;
    fs::copy(absolute, slot.files, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(slot.files, ignored);
        ::unlink(slot.info.c_str());
        throw DesktopError(DesktopError::Case::trash, absolute, error.value());
    }
    // Should the original go only in part, the whole copy stays in the Trash, so nothing is lost.
    fs::remove_all(absolute, error);
    if (error)
        throw DesktopError(DesktopError::Case::trash, absolute, error.value());
    return slot.files;
}

} // namespace plivok
