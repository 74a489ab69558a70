#include "platform/desktop/AppBundle.h"

#include "base/PrivateFile.h"

#include <QStringList>

#include <unistd.h>

namespace plivok {

namespace fs = std::filesystem;

AppBundle::AppBundle(fs::path root) : root_(std::move(root)) {}

BundleVersion AppBundle::parseVersion(const QByteArray& bytes)
{
    BundleVersion out;
    for (const auto& raw : QString::fromUtf8(bytes).split(u'\n')) {
        const auto equals = raw.indexOf(u'=');
        if (equals < 0)
            continue;
        const auto key = raw.left(equals).trimmed();
        const auto value = raw.mid(equals + 1).trimmed();
        if (key == u"identifier")
            out.identifier = value;
        else if (key == u"version")
            out.version = value;
        else if (key == u"build")
            out.build = value;
        else if (key == u"keychainGroup")
            out.keychainGroup = value;
    }
    return out;
}

std::optional<BundleVersion> AppBundle::version() const
{
    // A version file is small; anything larger is not one.
    std::error_code error;
    if (fs::file_size(versionFile(), error) > 4096 || error)
        return std::nullopt;
    const auto bytes = PrivateFile::read(versionFile());
    if (!bytes)
        return std::nullopt;
    auto parsed = parseVersion(*bytes);
    if (parsed.identifier.isEmpty())
        return std::nullopt;
    return parsed;
}

bool AppBundle::complete() const
{
    const auto runnable = [](const fs::path& path) {
        std::error_code error;
        return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
    };
    return runnable(program()) && runnable(helper()) && version().has_value();
}

std::optional<AppBundle> AppBundle::containing(const fs::path& executable)
{
    AppBundle bundle{executable.parent_path()};
    if (executable.filename() != "plivok" || !bundle.version())
        return std::nullopt;
    return bundle;
}

std::optional<AppBundle> AppBundle::running()
{
    std::error_code error;
    const auto self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return containing(self);
}

} // namespace plivok
