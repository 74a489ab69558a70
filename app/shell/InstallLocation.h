#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace plivok {

/// Where a bundle lies, which decides whether it must install itself before it runs.
enum class InstallLocation {
    /// Installed: under /opt or the owner's ~/Applications, or put under /usr or ~/.local/lib by an install.
    applications,
    /// On removable media, where disk images and sticks are mounted: /media or /run/media.
    diskImage,
    elsewhere,
};

/// The location of the bundle at `path`. The kernel names a running program by its resolved path, so both
/// the path and every folder it is judged by are compared once their links are resolved: a home reached
/// through a link, or an /opt that is one, still holds installed copies. `root` stands for the system's
/// `/`, for /opt, /usr and the removable media.
[[nodiscard]] InstallLocation installLocation(const std::filesystem::path& path, const std::filesystem::path& home,
                                              const std::filesystem::path& root = "/");

/// The mounted volume on removable media that holds `path`: the deepest of `mounts` below /media or
/// /run/media that lies strictly above it, links resolved on both sides. Nothing for a volume's own path
/// or a path elsewhere.
[[nodiscard]] std::optional<std::filesystem::path> volumeRoot(const std::filesystem::path& path,
                                                              const std::vector<std::filesystem::path>& mounts,
                                                              const std::filesystem::path& root = "/");

/// The mount points of this process's view of the file systems.
[[nodiscard]] std::vector<std::filesystem::path> mountPoints();

} // namespace plivok
