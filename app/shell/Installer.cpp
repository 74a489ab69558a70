/*
 * Decides whether the running bundle has to install itself, puts it into the chosen folder, starts
 * the installed copy and waits for it to answer. The installing process goes through `install`,
 * `relaunch` and `waitUntilRunning` in that order. The copy it starts finds the predecessor and
 * the disk image in `handoff`, which is what `waitForPredecessor` and `detachDiskImage` take. The
 * coroutines read `setup_` after they resume, so the Installer must outlive their tasks.
 */
#include "app/shell/Installer.h"

#include "app/shell/BuildNumber.h"
#include "app/shell/DiskImages.h"
#include "app/shell/InstallError.h"
#include "app/shell/InstallLocation.h"
#include "app/shell/InstallTarget.h"
#include "base/Await.h"
#include "base/Log.h"
#include "platform/desktop/BundleInstaller.h"
#include "platform/desktop/DesktopError.h"
#include "platform/desktop/DesktopIntegration.h"
#include "platform/desktop/ResolvedPath.h"
#include "platform/desktop/RunningCopies.h"
#include "platform/desktop/SingleInstance.h"

#include <fcntl.h>
#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr Log log{"instalacja"};

// A missing folder is judged by its parent alone, one level up; if the parent is missing too, the
// answer is no.
bool writable(const fs::path& folder)
{
    std::error_code error;
    if (fs::exists(folder, error))
        return ::access(folder.c_str(), W_OK) == 0;
    return ::access(folder.parent_path().c_str(), W_OK) == 0;
}

// Looks at the link and not at what it points to, so a dangling link in the copy's place still
// counts as a copy.
bool present(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Where the new copy's log lines go: on to wherever ours go, when that can be opened again by name.
fs::path errorsTarget()
{
    // Opening it is the test: an error stream that is a socket cannot be opened again through
    // /proc, and then the new copy's lines go to /dev/null.
    const int fd = ::open("/proc/self/fd/2", O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return "/dev/null";
    ::close(fd);
    return "/proc/self/fd/2";
}

} // namespace

Installer::Installer(Setup setup) : setup_(std::move(setup))
{
    // `mounts()` calls the function without a check, and an empty one would throw.
    if (!setup_.mounts)
        setup_.mounts = mountPoints;
}

std::vector<fs::path> Installer::mounts() const
{
    return setup_.mounts();
}

QStringList Installer::knownIdentifiers()
{
    return {QStringLiteral("pl.vesmarick.mac")};
}

std::optional<InstallHandoff> Installer::handoff() const
{
    return InstallHandoff::parse(setup_.arguments);
}

bool Installer::needsInstall() const
{
    // The hand-over flag wins over the location, so a copy started by an installer does not show
    // the installer again and start a further copy.
    if (handoff() || !setup_.running)
        return false;
    // A copy that is itself the one in a folder it would install into has nothing to replace.
    const auto self = resolvedPath(setup_.running->root());
    for (const auto& folder : setup_.folders)
        if (resolvedPath(folder / AppBundle::folderName) == self)
            return false;
    // Removable media and any other place both need an install; only the installed places do not.
    return installLocation(self, setup_.home) != InstallLocation::applications;
}

std::optional<BundleVersion> Installer::installedVersion() const
{
    // A copy whose version is missing or empty is passed over, and the next folder is asked.
    for (const auto& folder : setup_.folders)
        if (auto version = AppBundle(folder / AppBundle::folderName).version(); version && !version->version.isEmpty())
            return version;
    return std::nullopt;
}

bool Installer::isDowngrade() const
{
    const auto installed = installedVersion();
    if (!installed || !setup_.running)
        return false;
    const auto own = setup_.running->version();
    // An own build that is missing or empty never counts as a downgrade, so the warning needs a
    // build to compare.
    return own && !own->build.isEmpty() && BuildNumber::isOlder(own->build, installed->build);
}

std::optional<fs::path> Installer::sourceDiskImage() const
{
    if (!setup_.running || !setup_.disks)
        return std::nullopt;
    // The volume is looked up first, so the disk service is asked only about bundles on removable
    // media.
    auto volume = volumeRoot(setup_.running->root(), mounts());
    if (volume && setup_.disks->isDiskImage(*volume))
        return volume;
    return std::nullopt;
}

// Clears leftovers, chooses a folder, swaps the new copy in and writes the launcher entry. Only
// the steps up to the swap can fail the installation.
Task<AppBundle> Installer::install()
{
    if (!setup_.running)
        throw InstallError(InstallError::Case::failed, QStringLiteral("kopiowanie"));
    const auto folders = setup_.folders;
    const Trash trash{setup_.dataHome};
    // The lambda holds its own copies of the folders, the Trash and the time, so the other thread
    // touches nothing of this object.
    co_await offThread([folders, trash, now = setup_.clock.now()] {
        for (const auto& folder : folders)
            BundleInstaller::removeLeftovers(folder, trash, now);
    });
    std::vector<InstallTarget::Candidate> candidates;
    // Candidates keep the order of `folders`, so the chosen index serves for both lists.
    for (const auto& folder : folders)
        candidates.push_back({present(folder / AppBundle::folderName), writable(folder)});
    const auto chosen = InstallTarget::choose(candidates);
    if (!chosen)
        throw InstallError(InstallError::Case::noAccess);

    BundleInstaller installer{setup_.clock, trash, setup_.copies};
    std::optional<AppBundle> installed;
    try {
        installed = co_await installer.copyAndSwap(*setup_.running, folders[*chosen]);
    } catch (const DesktopError& error) {
        log.error("instalacja w %1 się nie udała: %2", QString::fromStdString(folders[*chosen].string()),
                  QString::fromUtf8(error.what()));
        // Reduces the desktop's reasons to what the owner can act on: an old copy that cannot go
        // to the Trash reads as no access, and whatever is neither access, a busy copy nor the
        // swap reads as a failed copy.
        switch (error.reason()) {
        case DesktopError::Case::noAccess:
        case DesktopError::Case::trash:
            throw InstallError(InstallError::Case::noAccess);
        case DesktopError::Case::busy:
            throw InstallError(InstallError::Case::busy);
        case DesktopError::Case::swap:
            throw InstallError(InstallError::Case::failed, QStringLiteral("zamiana"));
        case DesktopError::Case::unfitPath:
        case DesktopError::Case::write:
        case DesktopError::Case::copy:
            break;
        }
        throw InstallError(InstallError::Case::failed, QStringLiteral("kopiowanie"));
    }
    // The copy is in place whatever happens to the launcher entry; without it the owner can still
    // start it by hand, so a failure here is told to the log and not to the installer.
    try {
        DesktopIntegration{setup_.dataHome, setup_.configHome}.install(*installed);
    } catch (const DesktopError& error) {
        log.error("wpisu programu nie da się zapisać: %1", QString::fromUtf8(error.what()));
    }
    co_return *installed;
}

RunningProcess Installer::relaunch(const AppBundle& installed, const InstallHandoff& handoff)
{
    ProcessSpec spec;
    spec.program = installed.program();
    for (const auto& argument : handoff.arguments())
        spec.arguments.push_back(argument);
    spec.environment = ProcessRunner::currentEnvironment();
    return setup_.runner.start(spec, "/dev/null", errorsTarget());
}

// The bundle is taken by value because the coroutine may still be polling after the caller's
// object has gone.
Task<bool> Installer::waitUntilRunning(AppBundle installed, Duration timeout)
{
    const RunningCopies copies{setup_.clock, installed.program(), {}};
    const SingleInstance instance{setup_.instanceFolder};
    const auto deadline = setup_.clock.uptime() + timeout;
    while (setup_.clock.uptime() < deadline) {
        // Both signs are needed: a listed process may still be starting, and an answer alone does
        // not show that the installed program is the one running. With a timeout of zero neither
        // is looked at and the result is false.
        if (!copies.list().empty() && instance.answering())
            co_return true;
        co_await setup_.clock.sleep(50ms);
    }
    co_return false;
}

// The caller is not told whether the process went or the time ran out.
Task<void> Installer::waitForPredecessor(pid_t pid, Duration timeout)
{
    co_await RunningCopies::waitForExit(setup_.clock, pid, timeout);
}

Task<void> Installer::detachDiskImage(fs::path volume)
{
    auto* disks = setup_.disks;
    if (!disks)
        co_return;
    // `volumeRoot` gives nothing for a volume's own path, so it is asked about the bundle inside.
    // That the bundle is there also keeps a volume without one from being unmounted.
    const auto bundle = volume / AppBundle::folderName;
    if (!volumeRoot(bundle, mounts()) || !present(bundle))
        co_return;
    if (!co_await offThread([disks, volume] { return disks->isDiskImage(volume); }))
        co_return;
    // Eight attempts with a pause after each refusal, the last one included, add up to 4.8 seconds
    // of waiting at most.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (co_await offThread([disks, volume] { return disks->detach(volume); }))
            co_return;
        co_await setup_.clock.sleep(600ms);
    }
    log.info("obraz dysku został zamontowany");
}

} // namespace plivok
