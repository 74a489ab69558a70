#include "platform/Folders.h"

#include "platform/UserRecord.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr const char* application = "Plivok";

std::optional<fs::path> absolute(const char* value)
{
    if (!value || value[0] != '/')
        return std::nullopt; // the base-directory rules ignore relative values
    return fs::path(value).lexically_normal();
}

fs::path homeFolder(const Folders::Lookup& variable)
{
    if (auto home = absolute(variable("HOME")))
        return *home;
    if (const auto home = UserRecord::current().home)
        if (auto absoluteHome = absolute(home->c_str()))
            return *absoluteHome;
    return "/";
}

/// The value of `XDG_DOWNLOAD_DIR` in user-dirs.dirs: a quoted path that starts with "$HOME" or "/".
std::optional<fs::path> userDirsDownload(const fs::path& file, const fs::path& home)
{
    std::ifstream in(file);
    std::string line;
    std::optional<fs::path> found;
    while (std::getline(in, line)) {
        std::string_view rest = line;
        const auto skipSpace = [&] {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
        };
        skipSpace();
        if (!rest.starts_with("XDG_DOWNLOAD_DIR"))
            continue;
        rest.remove_prefix(16);
        skipSpace();
        if (!rest.starts_with('='))
            continue;
        rest.remove_prefix(1);
        skipSpace();
        if (!rest.starts_with('"'))
            continue;
        rest.remove_prefix(1);
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size()) {
                value += rest[++i];
            } else if (rest[i] == '"') {
                closed = true;
                break;
            } else {
                value += rest[i];
            }
        }
        if (!closed)
            continue;
        if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/'))
            found = (home / value.substr(std::min<std::size_t>(value.size(), 6))).lexically_normal();
        else if (value.starts_with('/'))
            found = fs::path(value).lexically_normal();
    }
    return found;
}

fs::path withoutTrailingSlash(const fs::path& path)
{
    return path.has_filename() || path == path.root_path() ? path : path.parent_path();
}

} // namespace

FolderError::FolderError(Case reason, const fs::path& path, int code)
    : std::runtime_error((reason == Case::make       ? "cannot make the folder "
                          : reason == Case::occupied ? "not a folder: "
                                                     : "cannot narrow the folder ")
                         + path.string()
                         + (code ? std::string(": ") + std::generic_category().message(code) : std::string())),
      reason_(reason)
{
}

Folders::Folders(fs::path config, fs::path data, fs::path cache, fs::path downloads)
    : config_(std::move(config)), data_(std::move(data)), cache_(std::move(cache)), downloads_(std::move(downloads))
{
}

Folders Folders::fromEnvironment(const Lookup& variable)
{
    const auto home = homeFolder(variable);
    const auto base = [&](const char* name, const char* fallback) {
        return absolute(variable(name)).value_or(home / fallback);
    };
    const auto configHome = base("XDG_CONFIG_HOME", ".config");
    auto downloads = absolute(variable("XDG_DOWNLOAD_DIR"));
    if (!downloads)
        downloads = userDirsDownload(configHome / "user-dirs.dirs", home);
    // Pointing the folder at home itself is how user-dirs says "none".
    if (!downloads || withoutTrailingSlash(*downloads) == withoutTrailingSlash(home))
        downloads = home / "Downloads";
    return Folders(configHome / application, base("XDG_DATA_HOME", ".local/share") / application,
                   base("XDG_CACHE_HOME", ".cache") / application, withoutTrailingSlash(*downloads));
}

fs::path Folders::ensurePrivate(const fs::path& folder)
{
    fs::path made;
    for (const auto& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
            throw FolderError(FolderError::Case::make, made, errno);
    }
    struct stat about{};
    if (::stat(folder.c_str(), &about) != 0)
        throw FolderError(FolderError::Case::make, folder, errno);
    if (!S_ISDIR(about.st_mode))
        throw FolderError(FolderError::Case::occupied, folder, 0);
    if ((about.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        throw FolderError(FolderError::Case::mode, folder, errno);
    return folder;
}

fs::path Folders::config() const
{
    return ensurePrivate(config_);
}

fs::path Folders::settingsFile() const
{
    return config() / "settings.json";
}

fs::path Folders::support() const
{
    return ensurePrivate(data_);
}

fs::path Folders::secrets() const
{
    (void)support();
    return ensurePrivate(data_ / "secrets");
}

fs::path Folders::temporary() const
{
    return ensurePrivate(cache_);
}

} // namespace plivok
