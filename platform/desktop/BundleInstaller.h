#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "platform/desktop/AppBundle.h"
#include "platform/desktop/Trash.h"

#include <QStringList>

#include <filesystem>
#include <vector>

namespace plivok {

/// Puts a copy of the running bundle in place of the installed one. A failure at any point leaves the
/// installed bundle as it was, and no temporary copy behind.
class BundleInstaller {
public:
    /// `identifiers` name the bundles whose running programs count as copies that must quit first.
    BundleInstaller(Clock& clock, Trash trash, QStringList identifiers);

    /// The folders an installation may go into, in order: the shared one, then the owner's own.
    [[nodiscard]] static std::vector<std::filesystem::path> candidates(const std::filesystem::path& home);

    /// Clears what an earlier installation left in `folder`: a part-made copy is deleted, a whole bundle
    /// goes to the Trash as the installed copy. Anything it cannot clear stays.
    static void removeLeftovers(const std::filesystem::path& folder, const Trash& trash, WallTime now);

    /// Copies `source` into `folder` as `Plivok.app`: running copies of the installed bundle are asked
    /// to quit, the new copy takes the old one's place in one step, and the old one goes to the Trash.
    /// Running from the destination itself copies nothing. Throws DesktopError: `unfitPath` for an
    /// incomplete source, `noAccess` when the folder cannot be made or written, or the old copy cannot
    /// go to the Trash; `copy`; `busy` when a copy would not quit; `swap`. The copy's owner may write all of it,
    /// whatever the source's modes.
    [[nodiscard]] Task<AppBundle> copyAndSwap(AppBundle source, std::filesystem::path folder);

private:
    Clock& clock_;
    Trash trash_;
    QStringList identifiers_;
};

} // namespace plivok
