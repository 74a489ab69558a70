#pragma once

#include "app/shell/InstallHandoff.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "platform/Process.h"
#include "platform/desktop/AppBundle.h"

#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace plivok {

class DiskImages;

/// Moves the running bundle to where installed programs live and hands over to the installed copy. An
/// installation either puts the new copy in place with a launcher entry, or leaves the installed copy
/// as it was.
class Installer {
public:
    struct Setup {
        Clock& clock;
        ProcessRunner& runner;
        std::filesystem::path home;
        /// The XDG data and config folders: the Trash and the launcher entry.
        std::filesystem::path dataHome;
        std::filesystem::path configHome;
        /// Where a copy that has finished starting holds its single-instance lock.
        std::filesystem::path instanceFolder;
        /// The bundle this process runs from; nothing for a program outside any bundle.
        std::optional<AppBundle> running;
        /// This process's arguments.
        QStringList arguments;
        /// The folders to install into, in order of preference.
        std::vector<std::filesystem::path> folders;
        /// The identifiers whose running programs are copies that must quit before a swap: the
        /// known ones and the running bundle's own.
        QStringList copies;
        DiskImages* disks = nullptr;
        /// The mount points to look for volumes in.
        std::function<std::vector<std::filesystem::path>()> mounts;
    };

    explicit Installer(Setup setup);

    /// The identifiers whose running programs count as copies of this application, besides its own.
    [[nodiscard]] static QStringList knownIdentifiers();

    /// Whether this start must show the installer instead of the application: a bundle outside the
    /// installed places, not started by another copy's installer. A program outside any bundle has
    /// nothing to install and runs as it is.
    [[nodiscard]] bool needsInstall() const;
    [[nodiscard]] std::optional<InstallHandoff> handoff() const;
    /// The version of the copy already installed, from the first folder whose copy names one.
    [[nodiscard]] std::optional<BundleVersion> installedVersion() const;
    /// Installing would replace a newer build.
    [[nodiscard]] bool isDowngrade() const;
    /// The mounted disk image the running bundle comes from. Blocks on the disk service.
    [[nodiscard]] std::optional<std::filesystem::path> sourceDiskImage() const;

    /// Installs the running bundle and gives the installed one. Throws InstallError.
    [[nodiscard]] Task<AppBundle> install();
    /// Starts the installed copy on its own, with the hand-over. Throws ProcessError.
    RunningProcess relaunch(const AppBundle& installed, const InstallHandoff& handoff);
    /// True once another process runs the installed program and, its start finished, answers beside the
    /// single-instance lock.
    [[nodiscard]] Task<bool> waitUntilRunning(AppBundle installed, Duration timeout);
    /// Resumes when the process has gone or `timeout` has passed.
    [[nodiscard]] Task<void> waitForPredecessor(pid_t pid, Duration timeout);
    /// Unmounts the disk image the bundle was installed from and lets go of it, retrying a few times
    /// while something still holds it open. Gives up quietly on anything that is no such image.
    [[nodiscard]] Task<void> detachDiskImage(std::filesystem::path volume);

private:
    [[nodiscard]] std::vector<std::filesystem::path> mounts() const;

    Setup setup_;
};

} // namespace plivok
