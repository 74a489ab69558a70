#pragma once

#include "base/Task.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plivok {

/// Packs dragged folders into ZIP archives, because only files are sent: each archive holds its folder as
/// the top entry, names in UTF-8 with the flag that says so, and symbolic links as links, never what they
/// point to. The work runs on a worker thread; one packer serves one job and can be stopped at any time.
/// Main thread.
class FolderPacker {
public:
    FolderPacker();
    ~FolderPacker();
    FolderPacker(const FolderPacker&) = delete;
    FolderPacker& operator=(const FolderPacker&) = delete;

    /// Called on the main thread as the job advances: the share of all the folders' bytes written, 0 to 1.
    std::function<void(double)> progress;

    /// One archive per folder, in order, each in "zip-<i>" inside `into` and named after the real folder
    /// with ".zip" added; nothing when a folder could not be packed or the job was stopped. Archives made
    /// before such an end stay where they are, for the staging's tidy-up.
    [[nodiscard]] Task<std::optional<std::vector<std::filesystem::path>>>
    pack(std::vector<std::filesystem::path> folders, std::filesystem::path into);

    /// Ends the job: the archive being written is abandoned at once and the job gives nothing.
    void stop();
    [[nodiscard]] bool stopped() const;
    /// Whether the job gave nothing because a file changed while it was packed.
    [[nodiscard]] bool sawChange() const;

    enum class Written {
        done,
        failed,  ///< or stopped
        changed, ///< a file changed while it was read, so the archive would hold no true copy of it
    };

    /// Writes one archive of `folder` at `archive`, blocking; anything but done leaves no archive there.
    /// `progress` gets the share of the folder's bytes written.
    [[nodiscard]] static Written write(const std::filesystem::path& folder, const std::filesystem::path& archive,
                                       const std::function<bool()>& stop, const std::function<void(double)>& progress);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::shared_ptr<FolderPacker*> self_;
};

} // namespace plivok
