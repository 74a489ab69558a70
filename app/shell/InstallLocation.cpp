#include "app/shell/InstallLocation.h"

#include <QByteArray>
#include <QFile>

namespace plivok {

namespace fs = std::filesystem;

namespace {

bool startsWith(const fs::path& path, const std::string& prefix)
{
    return path.native().starts_with(prefix);
}

bool removable(const fs::path& path)
{
    return startsWith(path, "/media/") || startsWith(path, "/run/media/");
}

// Mount points in mountinfo write a space, a tab, a line break and a backslash as octal escapes.
std::string unescaped(const QByteArray& field)
{
    std::string out;
    for (qsizetype i = 0; i < field.size(); ++i) {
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

InstallLocation installLocation(const fs::path& path, const fs::path& home)
{
    // ~/.local/lib is where an install into the owner's own prefix puts the bundle, as /usr/lib is for
    // the system's.
    if (startsWith(path, "/opt/") || startsWith(path, (home / "Applications").native() + "/")
        || startsWith(path, "/usr/") || startsWith(path, (home / ".local/lib").native() + "/"))
        return InstallLocation::applications;
    if (removable(path))
        return InstallLocation::diskImage;
    return InstallLocation::elsewhere;
}

std::optional<fs::path> volumeRoot(const fs::path& path, const std::vector<fs::path>& mounts)
{
    std::optional<fs::path> best;
    const auto normal = path.lexically_normal();
    for (const auto& mount : mounts) {
        const auto root = mount.lexically_normal();
        if (!removable(root) || !startsWith(normal, root.native() + "/"))
            continue;
        if (!best || root.native().size() > best->native().size())
            best = root;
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
        if (fields.size() > 4)
            out.emplace_back(unescaped(fields[4]));
    }
    return out;
}

} // namespace plivok
