#pragma once

#include <filesystem>

namespace plivok {

/// Mounted disk images, as the desktop's disk service knows them. Both calls block, so they belong off
/// the main thread.
class DiskImages {
public:
    virtual ~DiskImages() = default;
    /// Whether the volume mounted at `volume` is a disk image rather than a disk, a stick or a share.
    [[nodiscard]] virtual bool isDiskImage(const std::filesystem::path& volume) = 0;
    /// Unmounts the volume and lets go of its image; false when the service refused.
    [[nodiscard]] virtual bool detach(const std::filesystem::path& volume) = 0;
};

} // namespace plivok
