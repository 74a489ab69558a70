#include "platform/desktop/BundleInstaller.h"

#include "base/Log.h"
#include "platform/desktop/DesktopError.h"
#include "platform/desktop/Quarantine.h"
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

bool refused(int code)
{
    return code == EACCES || code == EPERM || code == EROFS;
}

fs::path standardized(const fs::path& path)
{
    std::error_code error;
    auto out = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path).lexically_normal() : out;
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

void BundleInstaller::removeLeftovers(const fs::path& folder)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(leftoverStem) && name.ends_with(".app"))
            discard(entry.path());
    }
}

Task<AppBundle> BundleInstaller::copyAndSwap(AppBundle source, fs::path folder)
{
    const AppBundle destination{folder / AppBundle::folderName};
    if (standardized(destination.root()) == standardized(source.root()))
        co_return destination;
    if (!source.complete())
        throw DesktopError(DesktopError::Case::unfitPath, source.root());

    std::error_code error;
    fs::create_directories(folder, error);
    if (error || ::access(folder.c_str(), W_OK) != 0)
        throw DesktopError(DesktopError::Case::noAccess, folder, error ? error.value() : errno);

    const auto temporary =
        folder
        / (std::string(leftoverStem) + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".app");
    const int copyError = co_await offThread([from = source.root(), temporary] {
        std::error_code failure;
        fs::copy(from, temporary, fs::copy_options::recursive | fs::copy_options::copy_symlinks, failure);
        if (!failure && !AppBundle(temporary).complete())
            failure = std::make_error_code(std::errc::io_error);
        if (failure)
            discard(temporary);
        else
            Quarantine::lift(temporary);
        return failure.value();
    });
    if (copyError)
        throw DesktopError(refused(copyError) ? DesktopError::Case::noAccess : DesktopError::Case::copy, temporary,
                           copyError);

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
        throw DesktopError(DesktopError::Case::noAccess, destination.root(), failure.code());
    }
    co_return destination;
}

} // namespace plivok
