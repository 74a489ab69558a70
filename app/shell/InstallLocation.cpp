/*
 * Sorts paths into installed, removable or other places and finds the mounted volume a path lies
 * on. The comparisons work on text, so each path is resolved before it reaches them. The mount
 * list comes from the kernel's table for this process, with its escapes undone.
 */
#include "app/shell/InstallLocation.h"

#include "platform/desktop/ResolvedPath.h"

#include <QByteArray>
#include <QFile>

namespace plivok {

namespace fs = std::filesystem;

namespace {

// Strictly below `folder`; both are resolved already.
bool below(const fs::path& path, const fs::path& folder)
{
    // The added slash keeps /opt2 from counting as below /opt. A folder that already ends in one,
    // such as "/", would match itself, hence the separate inequality.
    const auto& prefix = folder.native();
    return path.native().starts_with(prefix.ends_with('/') ? prefix : prefix + "/") && path != folder;
}

bool removable(const fs::path& resolved, const fs::path& root)
{
    return below(resolved, resolvedPath(root / "media")) || below(resolved, resolvedPath(root / "run/media"));
}

// Mount points in mountinfo write a space, a tab, a line break and a backslash as octal escapes.
std::string unescaped(const QByteArray& field)
{
    std::string out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // For "My\040Disk" the three digits after the backslash read as octal 32, a space, and the
        // index skips them. A backslash without three octal digits after it is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.push_back(char(code));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

} // namespace

InstallLocation installLocation(const fs::path& path, const fs::path& home, const fs::path& root)
{
    const auto where = resolvedPath(path);
    // ~/.local/lib is where an install into the owner's own prefix puts the bundle, as /usr/lib is for
    // the system's.
    for (const auto& folder : {root / "opt", home / "Applications", root / "usr", home / ".local/lib"})
        if (below(where, resolvedPath(folder)))
            return InstallLocation::applications;
    // Asked only after the installed folders, so ~/Applications counts as installed even when the
    // home itself lies on removable media.
    if (removable(where, root))
        return InstallLocation::diskImage;
    return InstallLocation::elsewhere;
}

std::optional<fs::path> volumeRoot(const fs::path& path, const std::vector<fs::path>& mounts, const fs::path& root)
{
    std::optional<fs::path> best;
    const auto where = resolvedPath(path);
    for (const auto& mount : mounts) {
        const auto volume = resolvedPath(mount);
        if (!removable(volume, root) || !below(where, volume))
            continue;
        // All candidates hold the same path, so the longest is the deepest: /media/a/b wins over
        // /media/a, whatever the order of `mounts`.
        if (!best || volume.native().size() > best->native().size())
            best = volume;
    }
    return best;
}

std::vector<fs::path> mountPoints()
{
    std::vector<fs::path> out;
    QFile file{QStringLiteral("/proc/self/mountinfo")};
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const auto& line : file.readAll().split('\n')) {
        const auto fields = line.split(' ');
        // The mount point is the fifth field. The empty piece after the last line break has too
        // few fields and drops out.
        if (fields.size() > 4)
            out.emplace_back(unescaped(fields[4]));
    }
    return out;
}

} // namespace plivok
