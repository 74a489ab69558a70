#include "platform/desktop/BundleInstaller.h"

#include "base/Log.h"
#include "platform/desktop/DesktopError.h"
#include "platform/desktop/Quarantine.h"
#include "platform/desktop/ResolvedPath.h"
#include "platform/desktop/RunningCopies.h"

#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"instalacja"};

constexpr std::string_view leftoverStem = ".Plivok-nowy-";

int renameFlags(const fs::path& from, const fs::path& to, unsigned flags)
{
    return int(::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags));
}

void discard(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

fs::perms ownerMay(fs::perms mode, bool folder)
{
    return mode | fs::perms::owner_read | fs::perms::owner_write | (folder ? fs::perms::owner_exec : fs::perms::none);
}

// Copies the tree at `from` to `to`, which must not exist. Modes come along, except that the owner may
// always read and write what the copy makes and enter its folders: a bundle on read-only media is
// read-only itself, and a copy that kept that could be neither filled nor replaced later. Execute bits
// stay as they were. What is neither a folder, a file nor a link has no place in a bundle and stays out.
std::error_code copyTree(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    const auto top = fs::symlink_status(from, error);
    if (error)
        return error;
    if (fs::create_directory(to, error); error)
        return error;
    if (fs::permissions(to, ownerMay(top.permissions(), true), error); error)
        return error;
    for (fs::recursive_directory_iterator entry{from, error}, end; !error && entry != end; entry.increment(error)) {
        const auto target = to / entry->path().lexically_relative(from);
        const auto status = entry->symlink_status(error);
        if (error)
            break;
        if (fs::is_symlink(status)) {
            fs::copy_symlink(entry->path(), target, error);
        } else if (fs::is_directory(status)) {
            if (fs::create_directory(target, error); !error)
                fs::permissions(target, ownerMay(status.permissions(), true), error);
        } else if (fs::is_regular_file(status)) {
            if (fs::copy_file(entry->path(), target, error); !error)
                fs::permissions(target, ownerMay(status.permissions(), false), error);
        }
        // The next step of the walk would clear what went wrong here.
        if (error)
            break;
    }
    return error;
}

fs::path temporaryIn(const fs::path& folder)
{
    return folder
           / (std::string(leftoverStem) + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".app");
}

} // namespace

BundleInstaller::BundleInstaller(Clock& clock, Trash trash, QStringList identifiers)
    : clock_(clock), trash_(std::move(trash)), identifiers_(std::move(identifiers))
{
}

std::vector<fs::path> BundleInstaller::candidates(const fs::path& home)
{
    return {"/opt", home / "Applications"};
}

void BundleInstaller::removeLeftovers(const fs::path& folder, const Trash& trash, WallTime now)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        if (!name.starts_with(leftoverStem) || !name.ends_with(".app"))
            continue;
        // A whole bundle under that name may be an old copy that a failed swap could not put back: it goes
        // to the Trash as the installed copy it was, and stays here while the Trash will not take it.
        if (!AppBundle(entry.path()).complete()) {
            discard(entry.path());
            continue;
        }
        try {
            const auto trashed = trash.put(entry.path(), now, folder / AppBundle::folderName);
            log.info("pozostałość poprzedniej instalacji w koszu: %1", QString::fromStdString(trashed.string()));
        } catch (const DesktopError& failure) {
            log.error("pozostałość poprzedniej instalacji zostaje w %1: %2",
                      QString::fromStdString(entry.path().string()), QString::fromUtf8(failure.what()));
        }
    }
}

Task<AppBundle> BundleInstaller::copyAndSwap(AppBundle source, fs::path folder)
{
    const AppBundle destination{folder / AppBundle::folderName};
    if (resolvedPath(destination.root()) == resolvedPath(source.root()))
        co_return destination;
    if (!source.complete())
        throw DesktopError(DesktopError::Case::unfitPath, source.root());

    std::error_code error;
    fs::create_directories(folder, error);
    if (error || ::access(folder.c_str(), W_OK) != 0)
        throw DesktopError(DesktopError::Case::noAccess, folder, error ? error.value() : errno);

    const auto temporary = temporaryIn(folder);
    const int copyError = co_await offThread([from = source.root(), temporary] {
        auto failure = copyTree(from, temporary);
        if (!failure && !AppBundle(temporary).complete())
            failure = std::make_error_code(std::errc::io_error);
        if (failure)
            discard(temporary);
        else
            Quarantine::lift(temporary);
        return failure.value();
    });
    // Only a folder that cannot be written is the owner's to change; any other failure is the copy's.
    if (copyError)
        throw DesktopError(::access(folder.c_str(), W_OK) != 0 ? DesktopError::Case::noAccess
                                                               : DesktopError::Case::copy,
                           temporary, copyError);

    RunningCopies copies{clock_, destination.program(), identifiers_};
    if (!co_await copies.askToQuit()) {
        discard(temporary);
        throw DesktopError(DesktopError::Case::busy, destination.root());
    }

    if (!fs::exists(fs::symlink_status(destination.root()))) {
        if (renameFlags(temporary, destination.root(), RENAME_NOREPLACE) != 0) {
            const int code = errno;
            discard(temporary);
            throw DesktopError(DesktopError::Case::swap, destination.root(), code);
        }
        co_return destination;
    }

    // The two trade places in one step, so no moment passes without an installed copy; the old one then
    // sits under the temporary name until it goes to the Trash.
    if (renameFlags(temporary, destination.root(), RENAME_EXCHANGE) != 0) {
        const int code = errno;
        discard(temporary);
        throw DesktopError(DesktopError::Case::swap, destination.root(), code);
    }
    try {
        const auto trashed = co_await offThread([trash = trash_, temporary, now = clock_.now(),
                                                 at = destination.root()] { return trash.put(temporary, now, at); });
        log.info("poprzednia kopia w koszu: %1", QString::fromStdString(trashed.string()));
    } catch (const DesktopError& failure) {
        log.error("poprzedniej kopii nie da się przenieść do kosza: %1", QString::fromUtf8(failure.what()));
        if (renameFlags(temporary, destination.root(), RENAME_EXCHANGE) == 0)
            discard(temporary);
        else
            log.error("poprzednia kopia zostaje w %1, skąd następna instalacja przeniesie ją do kosza",
                      QString::fromStdString(temporary.string()));
        throw DesktopError(DesktopError::Case::noAccess, destination.root(), failure.code());
    }
    co_return destination;
}

} // namespace plivok
